// Where the printout's rows fall: unit, rows, free-text rows, page breaks.
#include "print_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tvx {
namespace {

// A new file: every record the default record.
std::unique_ptr<RecordTable> NewFile()
{
    auto table = std::make_unique<RecordTable>();
    for (int n = 0; n <= RecordCount; ++n)
        SetRecordDefaults(*table, n);
    return table;
}

std::vector<int> Records(const PrintPage& page)
{
    std::vector<int> numbers;
    for (const PrintLine& line : page.Lines)
        if (!line.FreeText)
            numbers.push_back(line.Record);
    return numbers;
}

TEST(PrintUnit, RoundsEachValueOnItsOwn)
{
    const PrintUnit unit(4800, 6800);
    EXPECT_FLOAT_EQ(unit.U(), 0.48f);
    EXPECT_EQ(unit.Px(1350), 648);
    EXPECT_EQ(unit.Px(250), 120);
    EXPECT_EQ(unit.Px(5), 2); // 2.4
    EXPECT_EQ(unit.Px(140), 67); // 67.2: the row font
    EXPECT_EQ(unit.FromBottom(1000), 6320);
    EXPECT_EQ(unit.FromBottom(300), 6656);
    // 8483 wide: 1145.2 and 212.075 each round down.
    const PrintUnit a4(8483, 12599);
    EXPECT_EQ(a4.Px(1350), 1145);
    EXPECT_EQ(a4.Px(250), 212);
    EXPECT_EQ(a4.FromBottom(1000), 11751);
}

TEST(PaginateRecords, AllRecordsFillFiveFullPagesAndFifteenRows)
{
    const auto table = NewFile();
    const auto pages = PaginateRecords(*table, false, 4800, 6800);
    ASSERT_EQ(pages.size(), 6u);
    for (std::size_t p = 0; p < 5; ++p)
        EXPECT_EQ(pages[p].Lines.size(), 48u) << "page " << p + 1;
    EXPECT_EQ(pages[5].Lines.size(), 15u);
    // Rows start at 648, 120 apart; the 48th row (at 6288) brings y to
    // 6408, above 6320, and ends the page.
    EXPECT_EQ(pages[0].Lines.front().Y, 648);
    EXPECT_EQ(pages[0].Lines[1].Y, 768);
    EXPECT_EQ(pages[0].Lines.back().Y, 648 + 47 * 120);
    EXPECT_EQ(pages[1].Lines.front().Record, 49);
    EXPECT_EQ(pages[1].Lines.front().Y, 648);
    EXPECT_EQ(pages[5].Lines.back().Record, 255);
}

TEST(PaginateRecords, RecordsInUseOfANewFileGiveOneEmptyPage)
{
    const auto table = NewFile();
    const auto pages = PaginateRecords(*table, true, 4800, 6800);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].Lines.empty());
}

TEST(PaginateRecords, FreeTextTakesASecondLineAndSkippedNumbersStayOut)
{
    auto table = NewFile();
    auto& r = *table;
    r[3].Name = "Lok 3";
    r[3].Text = "Rangierlok";
    r[7].Name = "Lok 7";
    // Not in use although its numbers differ from the defaults.
    r[5].Umax = 9.0f;
    r[5].Text = "vergessen";

    const auto pages = PaginateRecords(r, true, 4800, 6800);
    ASSERT_EQ(pages.size(), 1u);
    const auto& lines = pages[0].Lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Record, 3);
    EXPECT_FALSE(lines[0].FreeText);
    EXPECT_EQ(lines[0].Y, 648);
    EXPECT_EQ(lines[1].Record, 3);
    EXPECT_TRUE(lines[1].FreeText);
    EXPECT_EQ(lines[1].Y, 768);
    EXPECT_EQ(lines[2].Record, 7);
    EXPECT_EQ(lines[2].Y, 888);

    // With all records, each free text (records 3 and 5) takes a record's place.
    const auto all = PaginateRecords(r, false, 4800, 6800);
    EXPECT_EQ(all[0].Lines.size(), 48u);
    EXPECT_EQ(Records(all[0]).size(), 46u);
    EXPECT_EQ(all[1].Lines.front().Record, 47);
}

TEST(PaginateRecords, NoPageWithoutRowsAfterAFullOne)
{
    // 48 records in use exactly fill the first page: no second page follows
    // with nothing but its header.
    auto table = NewFile();
    for (int n = 1; n <= 48; ++n)
        (*table)[static_cast<std::size_t>(n)].Name = "Lok";
    EXPECT_EQ(PaginateRecords(*table, true, 4800, 6800).size(), 1u);
    (*table)[200].Name = "Lok";
    const auto pages = PaginateRecords(*table, true, 4800, 6800);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Records(pages[1]), std::vector<int> { 200 });

    // 8483 x 12599 holds 51 rows: 255 records fill five pages exactly.
    EXPECT_EQ(PaginateRecords(*NewFile(), false, 8483, 12599).size(), 5u);
}

TEST(PaginateRecords, AreaTooSmallForARowStillEnds)
{
    const auto pages = PaginateRecords(*NewFile(), false, 100, 10);
    EXPECT_EQ(pages.size(), 255u); // one row a page
}

} // namespace
} // namespace tvx
