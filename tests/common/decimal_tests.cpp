// The one decimal reader every number in a file, a channel line or an
// option goes through.
#include "decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tvx;

namespace {

// ReadDecimal gives a value only for text that is all digits, at most MaxDigits of them, and fits
// in 64 bits. "0042" shows that leading zeros count toward the limit, and "10000" fails on its
// fifth digit.
TEST(Decimal, WholeTextIsANumberThatFits)
{
    struct Case {
        std::string Text;
        std::size_t MaxDigits;
        std::optional<std::uint64_t> Value;
    } cases[] = {
        { "0", 4, 0 },
        { "0042", 4, 42 },
        { "9999", 4, 9999 },
        { "10000", 4, std::nullopt },
        { "", 4, std::nullopt },
        { "+1", 4, std::nullopt },
        { "-1", 4, std::nullopt },
        { " 1", 4, std::nullopt },
        { "1 ", 4, std::nullopt },
        { "1a", 4, std::nullopt },
        { "18446744073709551615", 20, 18446744073709551615u },
        // One above 64 bits: a digit loop without a check wraps to 0.
        { "18446744073709551616", 20, std::nullopt },
        { "99999999999999999999", 20, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimal(c.Text, c.MaxDigits), c.Value) << '"' << c.Text << '"';
}

// ReadLeadingDecimal reads digits from the start up to the first other character. Digits counts
// every digit read, while Value stops at the ceiling, so "1000001" gives 1000000 with 7 digits.
// Text without a leading digit gives 0 and 0.
TEST(Decimal, LeadingDigitsSaturateAtTheCeiling)
{
    struct Case {
        std::string Text;
        std::uint64_t Value;
        std::size_t Digits;
    } cases[] = {
        { "12ab", 12, 2 },
        { "1000001", 1000000, 7 },
        { "99999999999999999999999", 1000000, 23 },
        { "x1", 0, 0 },
        { "", 0, 0 },
        { "-5", 0, 0 },
        { "+5", 0, 0 },
    };
    for (const Case& c : cases) {
        const LeadingDecimal read = ReadLeadingDecimal(c.Text, 1000000);
        EXPECT_EQ(read.Value, c.Value) << '"' << c.Text << '"';
        EXPECT_EQ(read.Digits, c.Digits) << '"' << c.Text << '"';
    }
}

} // namespace
