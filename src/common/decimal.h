// Decimal numbers in text, read by std::from_chars: a hand-written digit
// loop wraps past 64 bits unless every caller checks, and one did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tvx {

// The whole text is a plain decimal number: 1 to maxDigits digits, no sign,
// no blank, and it fits 64 bits.
std::optional<std::uint64_t> ReadDecimal(std::string_view text, std::size_t maxDigits);

struct LeadingDecimal {
    std::uint64_t Value = 0; // saturated at the ceiling asked for
    std::size_t Digits = 0; // 0: the text does not start with a digit
};

// The digits the text starts with, however many: a value above ceiling
// counts as ceiling.
LeadingDecimal ReadLeadingDecimal(std::string_view text, std::uint64_t ceiling);

} // namespace tvx
