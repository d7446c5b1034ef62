// Reading numbers from text fields and lines, and writing them with fixed decimals.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace tvx {
namespace {

struct ParseCase {
    const char* text;
    float expected;
};

TEST(ParseNumber, ReadsTheLeadingDecimalNumber)
{
    const ParseCase cases[] = {
        { "12.5", 12.5f },
        { "  \t12.5 V", 12.5f },
        { "12,5", 12.0f }, // a comma is no decimal separator
        { "1e1", 10.0f },
        { "1E+2", 100.0f },
        { "2.5e-1", 0.25f },
        { "1e", 1.0f }, // an exponent without digits is not part of the number
        { "1e+x", 1.0f },
        { "-3", -3.0f },
        { "+4", 4.0f },
        { "-.5", -0.5f },
        { "5.", 5.0f },
        { "00012", 12.0f },
        { "1.2.3", 1.2f },
        { "1 2", 1.0f },
        { "0.1", 0.1f }, // rounded to single precision, not kept as a double
        { "12.34", 12.34f },
        { "16.0000001", 16.0f },
        { "", 0.0f },
        { ".", 0.0f },
        { "-", 0.0f },
        { "--1", 0.0f },
        { "abc", 0.0f },
        { "e5", 0.0f },
        { "inf", 0.0f },
        { "nan", 0.0f },
        { "0x10", 0.0f },
        { "1e-50", 0.0f },
        { "1e39", FLT_MAX }, // too large for a float: the largest one, never infinity
        { "-1e39", -FLT_MAX },
        { "1e999999999999999999", FLT_MAX },
        { "123456789012345678901234567890123456789012345", FLT_MAX },
        { "0.0000000000000000000000000000000000000000000000000001e60", 1e8f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.expected) << '"' << c.text << '"';
}

struct FormatCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(FormatFixed, RoundsToTheGivenDecimals)
{
    const FormatCase cases[] = {
        { 12.0, 1, "12.0" },
        { 0.0, 1, "0.0" },
        { 50.0, 0, "50" },
        { 120.0, 0, "120" },
        { 12.34f, 1, "12.3" },
        { -12.34f, 1, "-12.3" },
        { 9.96f, 1, "10.0" },
        { 99.5, 0, "100" },
        { 999.96, 1, "1000.0" }, // the carry runs through every digit
        { 0.96, 0, "1" },
        { 0.4999, 0, "0" },
        { 0.001, 1, "0.0" },
        { 1e-30, 2, "0.00" },
        { 1234567.0, 0, "1234567" },
        { 1e20, 0, "100000000000000000000" },
        { static_cast<double>(FLT_MAX), 0, "340282350000000000000000000000000000000" },
        { 12.0, -1, "12" },
        // Ties round away from zero on the value as the float was entered.
        { 0.05f, 1, "0.1" },
        { 0.35f, 1, "0.4" }, // the float is 0.34999999..., the user typed 0.35
        { 12.35f, 1, "12.4" },
        { 0.25f, 1, "0.3" },
        { 2.5f, 0, "3" },
        { -2.5f, 0, "-3" },
        { 0.5, 0, "1" },
        // Nothing shows as a negative zero.
        { -0.0, 1, "0.0" },
        { -0.0, 0, "0" },
        { -0.04f, 1, "0.0" },
        { -0.4, 0, "0" },
        // Values without a number form fall back to zero.
        { std::numeric_limits<double>::quiet_NaN(), 1, "0.0" },
        { std::numeric_limits<double>::infinity(), 0, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
    EXPECT_EQ(FormatFixed(1.5, 1000), "1.5" + std::string(63, '0')) << "absurd decimals are capped";
}

TEST(FormatFixed, WrittenValuesReadBackAsShown)
{
    for (const float value : { 12.34f, 0.35f, 13.95f, -7.25f, 240.0f, 0.1f, 15.96f }) {
        const std::string shown = FormatFixed(value, 1);
        EXPECT_EQ(FormatFixed(ParseNumber(shown), 1), shown);
    }
}

// The numbers of files and fields never follow the user's locale.
TEST(NumberText, IgnoresAGermanLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* german = nullptr;
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "German_Germany.1252" }) {
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    }
    if (!german)
        GTEST_SKIP() << "no German locale installed";
    const float parsed = ParseNumber("12.5");
    const std::string formatted = FormatFixed(12.5, 1);
    const float comma = ParseNumber("12,5");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(parsed, 12.5f) << german;
    EXPECT_EQ(formatted, "12.5") << german;
    EXPECT_EQ(comma, 12.0f) << german;
}

} // namespace
} // namespace tvx
