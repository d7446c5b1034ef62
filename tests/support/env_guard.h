// Sets or unsets environment variables for a scope and puts back what was
// there before, so that no test leaves its settings to the next one.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

class EnvGuard {
public:
    EnvGuard() = default;
    // value: the variable's value for the scope; nullopt unsets it.
    EnvGuard(const std::string& name, const std::optional<std::string>& value) { Set(name, value); }
    ~EnvGuard() { Restore(); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // The first Set of a name remembers the state to go back to.
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        bool known = false;
        for (const auto& saved : saved_)
            known = known || saved.first == name;
        if (!known) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        Apply(name, value);
    }

    // Puts every variable back now, the last one set first.
    void Restore()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            Apply(it->first, it->second);
        saved_.clear();
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
#endif
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace tvx
