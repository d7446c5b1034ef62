// Cutting a byte stream into lines, as the programs' channel and the
// simulator's control input read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

// Cuts a byte stream into lines ended by LF; a CR before it stays in the
// line, for the reader to drop. A line longer than its limit costs no memory
// beyond the limit: it is dropped whole, or, where the reader must answer
// every line, stands as the overlong marker.
class LineSplitter {
public:
    // The limit of a line of the channel between Trelvo and Trelvi.
    static constexpr std::size_t MaxLineLength = 256;

    explicit LineSplitter(
        std::size_t maxLineLength = MaxLineLength, std::optional<std::string> overlongMarker = std::nullopt);

    void Feed(const char* data, std::size_t size);
    // The complete lines fed so far, without their LF.
    std::vector<std::string> TakeLines();

private:
    std::size_t maxLineLength_;
    std::optional<std::string> overlongMarker_;
    std::string partial_;
    bool overlong_ = false;
    std::vector<std::string> lines_;
};

} // namespace tvx
