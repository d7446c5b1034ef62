// How a record appears in the lists, the printout and the status bar.
#include "record_builder.h"
#include "vehicle_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tvx {
namespace {

// Builds one record whose values each show a rounding case: 14.04 gives 14.0, the tie 2.25 rounds
// away to 2.3, 80.5 to 81 and 12.5 to 13. The name is split into two literals because a hex escape
// takes every following hex digit, so "\xF6f" would be read as one escape.
VehicleRecord SampleRecord(int mode)
{
    return Record("K\xF6"
                  "f II")
        .Mode(mode)
        .Volts(14.04f, 2.25f, 7.0f)
        .Hertz(60.4f, 80.5f)
        .Seconds(12.5f, 3.0f)
        .Text("Rangierlok \x80")
        .Build();
}

// Of the ten columns, mode 1 shows "-----" for Uimp and both frequencies, mode 2 only for Uimp,
// and mode 3 shows them all.
TEST(RowTexts, DependOnTheMode)
{
    using Row = std::array<std::string, 10>;
    const std::string name = "K\xF6"
                             "f II";
    const std::string text = "Rangierlok \x80";
    const struct {
        int mode;
        Row row;
    } cases[] = {
        { 1, { name, "Gleichsp.", "14.0V", "2.3V", "-----", "-----", "-----", "13s", "3s", text } },
        { 2, { name, "Impulse", "14.0V", "2.3V", "-----", "60Hz", "81Hz", "13s", "3s", text } },
        { 3, { name, "TVXspezial", "14.0V", "2.3V", "7.0V", "60Hz", "81Hz", "13s", "3s", text } },
        // Modes outside 1..3 (from a hand-edited file): no name, frequencies shown.
        { 0, { name, "", "14.0V", "2.3V", "-----", "60Hz", "81Hz", "13s", "3s", text } },
        { 7, { name, "", "14.0V", "2.3V", "-----", "60Hz", "81Hz", "13s", "3s", text } },
    };
    // The record is built again for each mode, so only the mode differs between cases.
    for (const auto& c : cases)
        EXPECT_EQ(RowTexts(SampleRecord(c.mode)), c.row) << "mode " << c.mode;
}

// The default record has mode 1, so its Uimp and frequencies show as "-----" even though the file
// gives them values.
TEST(RowTexts, DefaultRecord)
{
    const std::array<std::string, 10> expected
        = { "--------", "Gleichsp.", "12.0V", "0.0V", "-----", "-----", "-----", "0s", "0s", "" };
    EXPECT_EQ(RowTexts(DefaultRecord()), expected);
}

// The summary is a fixed prefix followed by the ten row texts joined by " / ". The last separator
// stays even when the text is empty.
TEST(ClipboardSummary, ShowsTheClipboardRecord)
{
    EXPECT_EQ(ClipboardSummary(DefaultRecord()),
        "   Zwischenablage:   -------- / Gleichsp. / 12.0V / 0.0V / ----- / ----- / ----- / 0s / 0s / ");
    EXPECT_EQ(ClipboardSummary(SampleRecord(3)),
        "   Zwischenablage:   K\xF6"
        "f II / TVXspezial / 14.0V / 2.3V / 7.0V / 60Hz / 81Hz / 13s / 3s / "
        "Rangierlok \x80");
    EXPECT_EQ(ClipboardSummary(SampleRecord(2)),
        "   Zwischenablage:   K\xF6"
        "f II / Impulse / 14.0V / 2.3V / ----- / 60Hz / 81Hz / 13s / 3s / "
        "Rangierlok \x80");
}

} // namespace
} // namespace tvx
