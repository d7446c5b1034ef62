// Taking editor texts over into the working copy, with the corrections and their messages.
#include "number_text.h"
#include "record_builder.h"
#include "vehicle_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

// The messages are compared as exact strings and in order, so each must match the text
// ApplyEditLimits reports.
const std::string MaxVoltageMsg = "Die Maximal-Spannung wurde korrigiert!";
const std::string StartVoltageMsg = "Die Anfahr-Spannung wurde korrigiert!";
const std::string ImpulseVoltageMsg = "Die Impuls-Spannung wurde korrigiert!";
const std::string FrequencyAMsg = "Impuls-Frequenz A wurde korrigiert!";
const std::string FrequencyBMsg = "Impuls-Frequenz B wurde korrigiert!";
const std::string AccelerationMsg = "Die Beschleunigungs-Zeit wurde korrigiert!";
const std::string BrakingMsg = "Die Brems-Zeit wurde korrigiert!";

// Field texts; nullptr keeps the valid default text of that field.
struct LimitCase {
    const char* label;
    const char* umax;
    const char* umin;
    const char* uimp;
    const char* frqA;
    const char* frqB;
    const char* tbes;
    const char* tbre;
    float previousFrqA; // the working copy's values before the take-over
    float previousFrqB;
    float expected[7]; // Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre
    // The messages in the order they are reported, which follows the order of the fields.
    std::vector<std::string> messages;
};

// Fills each nullptr field with a valid text (12, 1, 6, 50, 50, 5, 5), resets the copy to the
// default record with the case's previous frequencies, and returns every message the callback
// received.
std::vector<std::string> Apply(const LimitCase& c, VehicleRecord& copy)
{
    EditTexts texts;
    texts.Name = "Lok";
    texts.Umax = c.umax ? c.umax : "12";
    texts.Umin = c.umin ? c.umin : "1";
    texts.Uimp = c.uimp ? c.uimp : "6";
    texts.FrqA = c.frqA ? c.frqA : "50";
    texts.FrqB = c.frqB ? c.frqB : "50";
    texts.Tbes = c.tbes ? c.tbes : "5";
    texts.Tbre = c.tbre ? c.tbre : "5";
    // The reset keeps one case's values from leaking into the next; the previous frequencies are
    // set after it because a 0 or empty frequency falls back to them.
    copy = DefaultRecord();
    copy.FrqA = c.previousFrqA;
    copy.FrqB = c.previousFrqB;
    std::vector<std::string> shown;
    ApplyEditLimits(texts, copy, [&shown](const std::string& message) { shown.push_back(message); });
    return shown;
}

TEST(ApplyEditLimits, CorrectsEachFieldInOrder)
{
    // Traces: "Umin above a corrected Umax" cuts Umax 25 to 16 first and then checks Umin 20
    // against that 16, so both messages appear. "kept FrqA below 16" keeps the previous 10 and
    // then raises it to 16. "FrqB below 16 follows FrqA only" raises 8 to FrqA's 16 with just the
    // FrqB message. An empty Umax becomes 2 with a message, but an empty Umin, Uimp, Tbes or Tbre
    // becomes 0 silently.
    const std::vector<LimitCase> cases = {
        { "valid", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50, { 12, 1, 6, 50, 50, 5, 5 },
            {} },
        { "Umax above 16", "20", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 16, 1, 6, 50, 50, 5, 5 }, { MaxVoltageMsg } },
        { "Umax below 2", "1.5", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 2, 1, 6, 50, 50, 5, 5 }, { MaxVoltageMsg } },
        { "bounds are inclusive", "16", "16", "0", "16", "100", "240", "0", 50, 50, { 16, 16, 0, 16, 100, 240, 0 },
            {} },
        { "lower bounds are inclusive", "2", "0", "16", "100", "100", "0", "240", 50, 50,
            { 2, 0, 16, 100, 100, 0, 240 }, {} },
        { "just above 16 rounds to 16 first", "16.0000001", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50,
            50, { 16, 1, 6, 50, 50, 5, 5 }, {} },
        { "Umax not a number", "abc", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 2, 1, 6, 50, 50, 5, 5 }, { MaxVoltageMsg } },
        { "Umax empty", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50, { 2, 1, 6, 50, 50, 5, 5 },
            { MaxVoltageMsg } },
        { "decimal comma", "12,5", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 12.5f, 1, 6, 50, 50, 5, 5 }, {} },
        { "exponent", "1e1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50, { 10, 1, 6, 50, 50, 5, 5 },
            {} },
        { "Umin above the new Umax", "10", "11", nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 10, 10, 6, 50, 50, 5, 5 }, { StartVoltageMsg } },
        { "Umin above a corrected Umax", "25", "20", nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 16, 16, 6, 50, 50, 5, 5 }, { MaxVoltageMsg, StartVoltageMsg } },
        { "Umin negative", nullptr, "-1", nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 12, 0, 6, 50, 50, 5, 5 }, { StartVoltageMsg } },
        { "empty fields without own value", nullptr, "", "", nullptr, nullptr, "", "", 50, 50,
            { 12, 0, 0, 50, 50, 0, 0 }, {} },
        { "Uimp out of range", nullptr, nullptr, "17", nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 12, 1, 16, 50, 50, 5, 5 }, { ImpulseVoltageMsg } },
        { "Uimp negative", nullptr, nullptr, "-0.5", nullptr, nullptr, nullptr, nullptr, 50, 50,
            { 12, 1, 0, 50, 50, 5, 5 }, { ImpulseVoltageMsg } },
        { "FrqA 0 keeps the previous value", nullptr, nullptr, nullptr, "0", "80", nullptr, nullptr, 70, 50,
            { 12, 1, 6, 70, 80, 5, 5 }, {} },
        { "empty frequencies keep both previous values", nullptr, nullptr, nullptr, "", "", nullptr, nullptr, 70, 90,
            { 12, 1, 6, 70, 90, 5, 5 }, {} },
        { "kept FrqA below 16 is raised", nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr, 10, 50,
            { 12, 1, 6, 16, 50, 5, 5 }, { FrequencyAMsg } },
        { "FrqA below 16", nullptr, nullptr, nullptr, "10", "20", nullptr, nullptr, 50, 50, { 12, 1, 6, 16, 20, 5, 5 },
            { FrequencyAMsg } },
        { "FrqA above 100", nullptr, nullptr, nullptr, "120", "100", nullptr, nullptr, 50, 50,
            { 12, 1, 6, 100, 100, 5, 5 }, { FrequencyAMsg } },
        { "FrqB below FrqA", nullptr, nullptr, nullptr, "60", "40", nullptr, nullptr, 50, 50,
            { 12, 1, 6, 60, 60, 5, 5 }, { FrequencyBMsg } },
        { "FrqB above 100", nullptr, nullptr, nullptr, nullptr, "150", nullptr, nullptr, 50, 50,
            { 12, 1, 6, 50, 100, 5, 5 }, { FrequencyBMsg } },
        { "kept FrqB below FrqA is raised", nullptr, nullptr, nullptr, "50", "0", nullptr, nullptr, 50, 30,
            { 12, 1, 6, 50, 50, 5, 5 }, { FrequencyBMsg } },
        { "FrqB below 16 follows FrqA only", nullptr, nullptr, nullptr, "16", "8", nullptr, nullptr, 50, 50,
            { 12, 1, 6, 16, 16, 5, 5 }, { FrequencyBMsg } },
        { "times", nullptr, nullptr, nullptr, nullptr, nullptr, "300", "-3", 50, 50, { 12, 1, 6, 50, 50, 240, 0 },
            { AccelerationMsg, BrakingMsg } },
        { "three corrections", "20", nullptr, nullptr, "5", nullptr, nullptr, "500", 50, 50,
            { 16, 1, 6, 16, 50, 5, 240 }, { MaxVoltageMsg, FrequencyAMsg, BrakingMsg } },
        { "every field corrected", "99", "-5", "20", "200", "0", "-1", "999", 50, 10, { 16, 0, 16, 100, 100, 0, 240 },
            { MaxVoltageMsg, StartVoltageMsg, ImpulseVoltageMsg, FrequencyAMsg, FrequencyBMsg, AccelerationMsg,
                BrakingMsg } },
    };
    // Every case is checked in full; a failure names the case label and the field index.
    for (const auto& c : cases) {
        VehicleRecord copy;
        const std::vector<std::string> shown = Apply(c, copy);
        EXPECT_EQ(shown, c.messages) << c.label;
        // Same order as LimitCase::expected, so index i names the same field in both arrays.
        const float got[7] = { copy.Umax, copy.Umin, copy.Uimp, copy.FrqA, copy.FrqB, copy.Tbes, copy.Tbre };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.label << ", field " << i;
    }
}

TEST(ApplyEditLimits, NameModeAndText)
{
    VehicleRecord copy = DefaultRecord();
    // Non-default Mode and Text, so the test can show whether the take-over overwrites them.
    copy.Mode = 3;
    copy.Text = "alt";
    // Positional fields: the name, the seven number texts, then the optional free text; nullopt
    // leaves the copy's Text alone.
    EditTexts texts { "Gro\xDF"
                      "diesel V200",
        "12", "0", "6", "50", "50", "0", "0", std::nullopt };
    int warnings = 0;
    ApplyEditLimits(texts, copy, [&warnings](const std::string&) { ++warnings; });
    EXPECT_EQ(copy.Name,
        "Gro\xDF"
        "dies"); // eight single-byte characters, no message
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(copy.Mode, 3); // the mode list sets it, never the texts
    EXPECT_EQ(copy.Text, "alt"); // free text not editable: kept

    texts.Name = "V60";
    texts.Text = "neu \xE4";
    ApplyEditLimits(texts, copy, nullptr); // no one to warn: still applied
    EXPECT_EQ(copy.Name, "V60");
    EXPECT_EQ(copy.Text, "neu \xE4");
    // An empty text is a value, not an absence: unlike nullopt it clears Text.
    texts.Text = "";
    ApplyEditLimits(texts, copy, nullptr);
    EXPECT_EQ(copy.Text, "");
}

TEST(ApplyEditLimits, ValuesAreTakenUnroundedWithAPointOrAComma)
{
    // German users type "10,5"; cutting it to 10 would be silently wrong.
    const struct {
        EditTexts Typed;
        float Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre;
    } cases[] = {
        { { "Lok", "12.34", "0.05", "6.66", "50.5", "60.25", "1.5", "0.1", "" }, 12.34f, 0.05f, 6.66f, 50.5f, 60.25f,
            1.5f, 0.1f },
        { { "Lok", "10,5", "1,5", "6,25", "50,5", "60,75", "2,5", "0,1", "" }, 10.5f, 1.5f, 6.25f, 50.5f, 60.75f, 2.5f,
            0.1f },
    };
    for (const auto& c : cases) {
        // Comparing whole records shows that the name and the empty text come through unchanged as
        // well.
        VehicleRecord copy = DefaultRecord();
        ApplyEditLimits(c.Typed, copy, nullptr);
        EXPECT_EQ(copy,
            Record("Lok").Volts(c.Umax, c.Umin, c.Uimp).Hertz(c.FrqA, c.FrqB).Seconds(c.Tbes, c.Tbre).Text("").Build())
            << c.Typed.Umax;
    }
}

TEST(ApplyEditLimits, ACommaValueIsStillCorrectedAsANumber)
{
    VehicleRecord copy = DefaultRecord();
    std::vector<std::string> shown;
    // "20,5" is read as 20.5 and then cut to 16 like any other number above the limit.
    ApplyEditLimits({ "Lok", "20,5", "0", "6", "50", "50", "0", "0", "" }, copy,
        [&shown](const std::string& message) { shown.push_back(message); });
    EXPECT_EQ(copy.Umax, 16.0f); // still corrected as a number
    EXPECT_EQ(shown, std::vector<std::string> { MaxVoltageMsg });
}

// The first comma counts as the decimal point and reading stops at the next character that does
// not fit a number: "1,5,3" gives 1.5, "1.5,3" also 1.5 because the point is already used, and ","
// or "" give 0.
TEST(ParseTypedNumber, ReadsACommaAsThePointAndOtherwiseAsFiles)
{
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        { "10,5", 10.5f },
        { "1,5 V", 1.5f },
        { ",5", 0.5f },
        { "-0,25", -0.25f },
        { "12.5", 12.5f },
        { "1,5,3", 1.5f },
        { "1.5,3", 1.5f },
        { "10,", 10.0f },
        { ",", 0.0f },
        { "", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTypedNumber(c.text), c.expected) << '"' << c.text << '"';
    // The file parser stops at the comma, so "12,5" gives 12.
    EXPECT_EQ(ParseNumber("12,5"), 12.0f); // files keep their rule
}

// The default record has the name of eight dashes, mode 1, the numbers 12, 0, 6, 50, 50, 0, 0 and
// an empty text.
TEST(RecordDefaults, DefaultAndEmptyRecords)
{
    const VehicleRecord d = DefaultRecord();
    EXPECT_EQ(d.Name, "--------");
    EXPECT_EQ(d.Mode, 1);
    const float numbers[7] = { d.Umax, d.Umin, d.Uimp, d.FrqA, d.FrqB, d.Tbes, d.Tbre };
    const float expected[7] = { 12, 0, 6, 50, 50, 0, 0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(numbers[i], expected[i]) << i;
    EXPECT_EQ(d.Text, "");

    RecordTable table {};
    table[5].Name = "Lok";
    table[5].Text = "Text";
    // Only index 5 is rewritten; its neighbours keep the value-initialized record.
    SetRecordDefaults(table, 5);
    EXPECT_EQ(table[5], d);
    EXPECT_EQ(table[4], VehicleRecord {});
    EXPECT_EQ(table[6], VehicleRecord {});
    SetRecordDefaults(table, -1); // out of the table: ignored
    // RecordTableSize is one past the last index and is ignored as well.
    SetRecordDefaults(table, RecordTableSize);

    VehicleRecord emptyButChanged = d;
    emptyButChanged.Umax = 3.0f;
    emptyButChanged.Mode = 7;
    // Emptiness depends on the name alone, so a changed Umax or Mode still leaves the record
    // empty.
    EXPECT_TRUE(IsEmptyRecord(emptyButChanged));
    VehicleRecord named = d;
    named.Name = "Lok";
    EXPECT_FALSE(IsEmptyRecord(named));
    // Only the exact default name counts: seven dashes, an added space and the empty name do not.
    for (const char* almost : { "-------", "--------- ", " --------", "" }) {
        named.Name = almost;
        EXPECT_FALSE(IsEmptyRecord(named)) << '"' << almost << '"';
    }
}

} // namespace
} // namespace tvx
