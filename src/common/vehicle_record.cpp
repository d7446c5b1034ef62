#include "vehicle_record.h"

#include "model_tables.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tvx {

namespace {

constexpr float MaxVoltage = 16.0f;
constexpr float MinMaxVoltage = 2.0f;
constexpr float MaxFrequency = 100.0f;
constexpr float MinFrequency = 16.0f;
constexpr float MaxTime = 240.0f;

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

std::string Fixed(float value, int decimals)
{
    return FormatFixed(static_cast<double>(value), decimals);
}

} // namespace

VehicleRecord DefaultRecord()
{
    VehicleRecord record;
    record.Name = EmptyRecordName;
    record.Mode = 1;
    record.Umax = 12.0f;
    record.Umin = 0.0f;
    record.Uimp = 6.0f;
    record.FrqA = 50.0f;
    record.FrqB = 50.0f;
    record.Tbes = 0.0f;
    record.Tbre = 0.0f;
    return record;
}

void SetRecordDefaults(RecordTable& table, int recordNumber)
{
    if (recordNumber >= 0 && recordNumber < RecordTableSize)
        table[static_cast<std::size_t>(recordNumber)] = DefaultRecord();
}

bool IsEmptyRecord(const VehicleRecord& record)
{
    return record.Name == EmptyRecordName;
}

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
    if (decimals < 0)
        decimals = 0;
    if (decimals > MaxDecimals)
        decimals = MaxDecimals;

    // Shortest digits that read back as the same value: a float field shows
    // the decimal it was typed as (0.35f is "0.35", not 0.3499999...), so
    // rounding halves away from zero matches what the user entered.
    char buffer[64];
    std::to_chars_result printed;
    const double magnitude = std::fabs(value);
    if (magnitude <= static_cast<double>(FLT_MAX) && static_cast<double>(static_cast<float>(value)) == value)
        printed = std::to_chars(
            buffer, buffer + sizeof buffer, static_cast<float>(magnitude), std::chars_format::scientific);
    else
        printed = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string scientific(buffer, printed.ptr);

    // "d.ddde[+-]xx": the digits, and the place of the point after the first.
    std::string digits = "0"; // room for a carry
    std::size_t pos = 0;
    for (; pos < scientific.size() && scientific[pos] != 'e'; ++pos) {
        if (IsDigit(scientific[pos]))
            digits.push_back(scientific[pos]);
    }
    long long exponent = 0;
    if (pos < scientific.size()) {
        const char* expBegin = scientific.data() + pos + 1;
        if (*expBegin == '+')
            ++expBegin;
        std::from_chars(expBegin, scientific.data() + scientific.size(), exponent);
    }
    long long point = exponent + 2; // digits before the point in `digits`
    if (point < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - point), '0');
        point = 1;
    }

    const std::size_t keep = static_cast<std::size_t>(point + decimals);
    if (digits.size() > keep) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        if (roundUp) {
            // digits[0] is always '0', so the carry stops inside the string.
            for (std::size_t k = keep; k-- > 0;) {
                if (digits[k] == '9') {
                    digits[k] = '0';
                } else {
                    ++digits[k];
                    break;
                }
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }

    std::string integerPart = digits.substr(0, static_cast<std::size_t>(point));
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    const std::string fraction = digits.substr(static_cast<std::size_t>(point));

    // A value that shows as zero carries no sign ("0.0", never "-0.0").
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0.0 && !isZero)
        out.push_back('-');
    out += integerPart;
    if (decimals > 0) {
        out.push_back('.');
        out += fraction;
    }
    return out;
}

void ApplyEditLimits(
    const EditTexts& texts, VehicleRecord& workingCopy, const std::function<void(const std::string& message)>& warn)
{
    auto report = [&warn](const char* message) {
        if (warn)
            warn(message);
    };

    workingCopy.Name = texts.Name.substr(0, 8);

    float umax = ParseTypedNumber(texts.Umax);
    if (umax > MaxVoltage) {
        umax = MaxVoltage;
        report("Die Maximal-Spannung wurde korrigiert!");
    } else if (umax < MinMaxVoltage) {
        umax = MinMaxVoltage;
        report("Die Maximal-Spannung wurde korrigiert!");
    }
    workingCopy.Umax = umax;

    float umin = ParseTypedNumber(texts.Umin);
    if (umin > umax) {
        umin = umax;
        report("Die Anfahr-Spannung wurde korrigiert!");
    } else if (umin < 0.0f) {
        umin = 0.0f;
        report("Die Anfahr-Spannung wurde korrigiert!");
    }
    workingCopy.Umin = umin;

    float uimp = ParseTypedNumber(texts.Uimp);
    if (uimp > MaxVoltage) {
        uimp = MaxVoltage;
        report("Die Impuls-Spannung wurde korrigiert!");
    } else if (uimp < 0.0f) {
        uimp = 0.0f;
        report("Die Impuls-Spannung wurde korrigiert!");
    }
    workingCopy.Uimp = uimp;

    // An empty or zero frequency keeps the value the record already had.
    float frqA = ParseTypedNumber(texts.FrqA);
    if (frqA == 0.0f)
        frqA = workingCopy.FrqA;
    if (frqA > MaxFrequency) {
        frqA = MaxFrequency;
        report("Impuls-Frequenz A wurde korrigiert!");
    } else if (!(frqA >= MinFrequency)) {
        frqA = MinFrequency;
        report("Impuls-Frequenz A wurde korrigiert!");
    }
    workingCopy.FrqA = frqA;

    float frqB = ParseTypedNumber(texts.FrqB);
    if (frqB == 0.0f)
        frqB = workingCopy.FrqB;
    if (frqB > MaxFrequency) {
        frqB = MaxFrequency;
        report("Impuls-Frequenz B wurde korrigiert!");
    } else if (!(frqB >= frqA)) {
        frqB = frqA;
        report("Impuls-Frequenz B wurde korrigiert!");
    }
    workingCopy.FrqB = frqB;

    float tbes = ParseTypedNumber(texts.Tbes);
    if (tbes > MaxTime) {
        tbes = MaxTime;
        report("Die Beschleunigungs-Zeit wurde korrigiert!");
    } else if (tbes < 0.0f) {
        tbes = 0.0f;
        report("Die Beschleunigungs-Zeit wurde korrigiert!");
    }
    workingCopy.Tbes = tbes;

    float tbre = ParseTypedNumber(texts.Tbre);
    if (tbre > MaxTime) {
        tbre = MaxTime;
        report("Die Brems-Zeit wurde korrigiert!");
    } else if (tbre < 0.0f) {
        tbre = 0.0f;
        report("Die Brems-Zeit wurde korrigiert!");
    }
    workingCopy.Tbre = tbre;

    if (texts.Text)
        workingCopy.Text = *texts.Text;
}

std::array<std::string, 10> RowTexts(const VehicleRecord& record)
{
    static const std::string Dashes = "-----";
    const bool showsImpulse = record.Mode == 3;
    const bool showsFrequencies = record.Mode != 1;
    return {
        record.Name,
        VoltageModeNames(record.Mode),
        Fixed(record.Umax, 1) + "V",
        Fixed(record.Umin, 1) + "V",
        showsImpulse ? Fixed(record.Uimp, 1) + "V" : Dashes,
        showsFrequencies ? Fixed(record.FrqA, 0) + "Hz" : Dashes,
        showsFrequencies ? Fixed(record.FrqB, 0) + "Hz" : Dashes,
        Fixed(record.Tbes, 0) + "s",
        Fixed(record.Tbre, 0) + "s",
        record.Text,
    };
}

std::string ClipboardSummary(const VehicleRecord& clipboard)
{
    const std::array<std::string, 10> row = RowTexts(clipboard);
    std::string out = "   Zwischenablage:   ";
    for (std::size_t i = 0; i < 9; ++i) {
        out += row[i];
        out += " / ";
    }
    out += row[9];
    return out;
}

} // namespace tvx
