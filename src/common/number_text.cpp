#include "number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tvx {

namespace {

// More decimals than any caller needs; bounds the text of absurd requests.
constexpr int MaxDecimals = 64;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// from_chars reports a result beyond float's range without a value; decide
// from the decimal magnitude whether it was too large or too small.
float OutOfRangeValue(const std::string& mantissa, long long exponent)
{
    long long magnitude = 0; // digits before the point, counted from the first non-zero one
    const std::size_t point = mantissa.find('.');
    const std::size_t intEnd = point == std::string::npos ? mantissa.size() : point;
    std::size_t first = 0;
    while (first < intEnd && mantissa[first] == '0')
        ++first;
    if (first < intEnd) {
        magnitude = static_cast<long long>(intEnd - first);
    } else if (point != std::string::npos) {
        std::size_t i = point + 1;
        while (i < mantissa.size() && mantissa[i] == '0')
            ++i;
        magnitude = -static_cast<long long>(i - point - 1);
    }
    // Saturate to the largest finite value rather than let infinity into a
    // record, where it could never be written back as a number.
    return magnitude + exponent > 0 ? FLT_MAX : 0.0f;
}

// A value's decimal digits with a leading "0" (room for a carry) and how
// many of them stand before the point (at least one).
struct DecimalDigits {
    std::string Digits;
    std::size_t Point = 1;
};

// Shortest digits that read back as the same value: a float field shows the
// decimal it was typed as (0.35f is "0.35", not 0.3499999...), so rounding
// halves away from zero matches what the user entered. The result is the
// magnitude in the form "d.ddde[+-]xx".
std::string ShortestScientific(double value)
{
    char buffer[64];
    std::to_chars_result printed;
    const double magnitude = std::fabs(value);
    if (magnitude <= static_cast<double>(FLT_MAX) && static_cast<double>(static_cast<float>(value)) == value)
        printed = std::to_chars(
            buffer, buffer + sizeof buffer, static_cast<float>(magnitude), std::chars_format::scientific);
    else
        printed = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    return std::string(buffer, printed.ptr);
}

// "d.ddde[+-]xx" as digits and the place of the point after the first.
DecimalDigits DigitsOfScientific(const std::string& scientific)
{
    DecimalDigits out;
    out.Digits = "0";
    std::size_t pos = 0;
    for (; pos < scientific.size() && scientific[pos] != 'e'; ++pos) {
        if (IsDigit(scientific[pos]))
            out.Digits.push_back(scientific[pos]);
    }
    long long exponent = 0;
    if (pos < scientific.size()) {
        const char* expBegin = scientific.data() + pos + 1;
        if (*expBegin == '+')
            ++expBegin;
        std::from_chars(expBegin, scientific.data() + scientific.size(), exponent);
    }
    long long point = exponent + 2;
    if (point < 1) {
        out.Digits.insert(0, static_cast<std::size_t>(1 - point), '0');
        point = 1;
    }
    out.Point = static_cast<std::size_t>(point);
    return out;
}

// Cuts the digits to `keep`, rounding half up, or pads them with zeros.
void RoundDigits(std::string& digits, std::size_t keep)
{
    if (digits.size() <= keep) {
        digits.append(keep - digits.size(), '0');
        return;
    }
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (!roundUp)
        return;
    // digits[0] is always '0', so the carry stops inside the string.
    for (std::size_t k = keep; k-- > 0;) {
        if (digits[k] != '9') {
            ++digits[k];
            return;
        }
        digits[k] = '0';
    }
}

// The rounded digits as text: no leading zeros but one, the point only
// with decimals, and a sign only for a value that does not show as zero
// ("0.0", never "-0.0").
std::string FixedText(bool negative, const DecimalDigits& rounded, int decimals)
{
    std::string integerPart = rounded.Digits.substr(0, rounded.Point);
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

    const bool isZero = rounded.Digits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !isZero)
        out.push_back('-');
    out += integerPart;
    if (decimals > 0) {
        out.push_back('.');
        out += rounded.Digits.substr(rounded.Point);
    }
    return out;
}

} // namespace

float ParseNumber(const std::string& text)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    for (; i < size && IsDigit(text[i]); ++i)
        ++digits;
    if (i < size && text[i] == '.') {
        ++i;
        for (; i < size && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0.0f;
    const std::size_t mantissaEnd = i;

    long long exponent = 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < size && IsDigit(text[j])) {
            for (; j < size && IsDigit(text[j]); ++j) {
                if (exponent < 1000000000LL)
                    exponent = exponent * 10 + (text[j] - '0');
            }
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
        // An "e" without digits is not part of the number.
    }

    // The sign stays outside: from_chars takes no "+" and the grammar above
    // already fixes what the number is.
    const char* begin = text.data() + mantissaStart;
    const char* end = text.data() + i;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = OutOfRangeValue(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent);
    else if (result.ec != std::errc())
        value = 0.0f;
    return negative ? -value : value;
}

float ParseTypedNumber(const std::string& text)
{
    std::string number = text;
    std::replace(number.begin(), number.end(), ',', '.');
    return ParseNumber(number);
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    decimals = std::clamp(decimals, 0, MaxDecimals);
    DecimalDigits number = DigitsOfScientific(ShortestScientific(value));
    RoundDigits(number.Digits, number.Point + static_cast<std::size_t>(decimals));
    return FixedText(value < 0.0, number, decimals);
}

} // namespace tvx
