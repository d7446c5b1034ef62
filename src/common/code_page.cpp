/*
 * Converts single Windows-1252 bytes to Unicode and back through one 32-entry table for
 * 0x80..0x9F. Every other byte maps to the code point of the same value.
 */
#include "code_page.h"

#include <algorithm>
#include <array>

namespace tvx {

namespace {

// Unicode of 0x80..0x9F; 0 marks the five codes the code page leaves free.
constexpr std::array<char32_t, 32> High = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

bool IsFreeCode(char32_t code)
{
    return code >= 0x80 && code < 0xA0 && High[code - 0x80] == 0;
}

} // namespace

char32_t Win1252ToUnicode(unsigned char byte)
{
    return IsFreeCode(byte) || byte < 0x80 || byte >= 0xA0 ? byte : High[byte - 0x80];
}

std::optional<char> UnicodeToWin1252(char32_t code)
{
    // Free codes pass through unchanged, as Win1252ToUnicode returns them, so a round trip keeps
    // them.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF) || IsFreeCode(code))
        return static_cast<char>(code);
    const auto high = std::find(High.begin(), High.end(), code);
    if (high == High.end())
        return std::nullopt;
    // The position of the match in High gives the byte: a match at index 2 yields 0x82.
    return static_cast<char>(0x80 + (high - High.begin()));
}

} // namespace tvx
