// Numbers as the record's text fields and files hold them: read and written
// with "." as the decimal point, whatever the locale.
#pragma once

#include <string>

namespace tvx {

// Leading decimal number of a text (sign, digits, one ".", exponent), 0 when
// there is none, rounded to single precision. Never depends on the locale.
float ParseNumber(const std::string& text);

// A number as a user types it into a field: the same reading, but a comma
// counts as the decimal point ("10,5" is 10.5), as German users write it.
// Files keep ParseNumber.
float ParseTypedNumber(const std::string& text);

// Fixed-point text with "." and the given decimals, independent of the locale.
std::string FormatFixed(double value, int decimals);

} // namespace tvx
