#include "atomic_replace.h"

#include "atomic_replace_platform.h"

#include <cstdint>
#include <cstdio>

namespace tvx {

// A short name (a file name of up to 255 bytes leaves no room for a suffix);
// FNV-1a of the file name keeps saves of different files apart.
std::filesystem::path SaveTemporaryPath(const std::filesystem::path& target)
{
    std::uint32_t hash = 2166136261u;
    const std::filesystem::path name = target.filename();
    for (const auto c : name.native()) {
        hash ^= static_cast<std::uint32_t>(c);
        hash *= 16777619u;
    }
    char temp[32];
    std::snprintf(temp, sizeof temp, ".tvx%08x.tmp", static_cast<unsigned>(hash));
    return target.parent_path() / temp;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path target;
    if (!ResolveWriteTarget(path, target))
        return false;
    return ReplacePlainFile(target, bytes);
}

} // namespace tvx
