#include "decimal.h"

#include <charconv>
#include <system_error>

namespace tvx {

std::optional<std::uint64_t> ReadDecimal(std::string_view text, std::size_t maxDigits)
{
    // from_chars takes no "+" and, for an unsigned type, no "-".
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

LeadingDecimal ReadLeadingDecimal(std::string_view text, std::uint64_t ceiling)
{
    LeadingDecimal read;
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return read;
    read.Digits = static_cast<std::size_t>(stop - text.data());
    // Out of range, from_chars still passes every digit but leaves value alone.
    read.Value = error == std::errc::result_out_of_range || value > ceiling ? ceiling : value;
    return read;
}

} // namespace tvx
