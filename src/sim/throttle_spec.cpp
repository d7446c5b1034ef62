/*
 * Turns the simulator's throttle argument "COMn:address:model:firmware" into a ThrottleConfig.
 * SplitAt cuts the fields, ParseBoundedInt reads each number within its range, and the first field
 * that fails is named in error. ComPortName builds the "COMn" text back from a number.
 */
#include "throttle_spec.h"

#include "decimal.h"

#include <vector>

namespace tvx {

namespace {

// Empty parts are kept: "a::b" gives "a", "", "b", and "" gives one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto pos = text.find(separator, start);
        // At the last part pos is npos, and substr takes the rest of the text.
        parts.push_back(text.substr(start, pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 1;
    }
}

} // namespace

std::optional<int> ParseBoundedInt(const std::string& text, int low, int high)
{
    // Longer numbers are out of range anyway.
    const std::optional<std::uint64_t> value = ReadDecimal(text, 9);
    // The unsigned value is compared with high before the cast, so the cast only sees values no
    // larger than high.
    if (!value || *value > static_cast<std::uint64_t>(high) || static_cast<int>(*value) < low)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<int> ParseComPort(const std::string& text)
{
    // Requiring at least four characters leaves a digit at digits[0]. "COM0" and "COM07" fail the
    // leading-zero test.
    if (text.size() < 4 || text.compare(0, 3, "COM") != 0)
        return std::nullopt;
    const std::string digits = text.substr(3);
    if (digits[0] == '0')
        return std::nullopt;
    return ParseBoundedInt(digits, 1, 255);
}

std::string ComPortName(int comNumber)
{
    return "COM" + std::to_string(comNumber);
}

std::optional<ThrottleConfig> ParseThrottleSpec(const std::string& text, std::string& error)
{
    const std::vector<std::string> parts = SplitAt(text, ':');
    if (parts.size() != 4) {
        error = "throttle \"" + text + "\" is not COMn:address:model:firmware";
        return std::nullopt;
    }
    ThrottleConfig config;
    const auto port = ParseComPort(parts[0]);
    const auto address = ParseBoundedInt(parts[1], 0, 31);
    const auto model = ParseBoundedInt(parts[2], 0, 7);
    if (!port) {
        error = "bad port \"" + parts[0] + "\" (COM1 to COM255)";
        return std::nullopt;
    }
    if (!address) {
        error = "bad address \"" + parts[1] + "\" (0 to 31)";
        return std::nullopt;
    }
    if (!model) {
        error = "bad model index \"" + parts[2] + "\" (0 to 7)";
        return std::nullopt;
    }
    const std::vector<std::string> version = SplitAt(parts[3], '.');
    std::optional<int> major;
    std::optional<int> minor = 0;
    // More than two dot parts leave major empty, so "1.2.3" is refused.
    if (version.size() <= 2)
        major = ParseBoundedInt(version[0], 0, 255);
    if (version.size() == 2) {
        const std::string& hundredths = version[1];
        // A minor of three digits is refused rather than read, so "1.123" fails.
        minor = (hundredths.size() <= 2) ? ParseBoundedInt(hundredths, 0, 99) : std::nullopt;
        if (minor && hundredths.size() == 1)
            *minor *= 10; // "1.5" is 1.50
    }
    if (!major || !minor) {
        error = "bad firmware \"" + parts[3] + "\" (major.minor, e.g. 1.74)";
        return std::nullopt;
    }
    config.ComNumber = *port;
    config.Address = *address;
    config.ModelIndex = *model;
    config.FirmwareMajor = *major;
    config.FirmwareMinor = *minor;
    return config;
}

} // namespace tvx
