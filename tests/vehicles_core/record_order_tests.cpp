// Sorting the open file's records and finding one by name or number, over
// a prepared file whose names differ in case, accents and numbers.
#include "record_builder.h"
#include "record_order.h"
#include "record_table_edits.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace tvx {
namespace {

// Records 1..9 in use (2 and 6 empty, 6 with a text of its own), 10..255 empty.
std::unique_ptr<RecordTable> PreparedTable()
{
    auto table = std::make_unique<RecordTable>();
    ClearFileRecords(*table);
    const VehicleRecord used[] = {
        Record("V 200").Mode(1).Build(), DefaultRecord(), Record("BR 110").Mode(2).Build(),
        Record("br 18").Mode(3).Build(),
        Record("K\xF6"
               "f")
            .Mode(1)
            .Text("Rangierlok")
            .Build(), // Köf in Windows-1252
        Record(EmptyRecordName).Text("frei halten").Build(), Record("BR 01").Mode(2).Build(),
        Record("Kof").Mode(0).Build(),
        Record("\xC4pfel").Mode(1).Build(), // Äpfel
    };
    for (int n = 1; n <= 9; ++n)
        FileRecord(*table, n) = used[n - 1];
    return table;
}

// The used records' numbers given, then the empty ones in their order.
std::vector<int> UsedThenEmpty(std::vector<int> used)
{
    used.push_back(2);
    used.push_back(6);
    for (int n = 10; n <= RecordCount; ++n)
        used.push_back(n);
    return used;
}

TEST(RecordOrderTest, EachSortIsStableAndPutsEmptyRecordsLast)
{
    struct Case {
        RecordOrder Order;
        std::vector<int> Used;
    };
    const Case cases[] = {
        // Äpfel as Apfel; BR 01, br 18, BR 110 by value; Köf and Kof equal, kept in order.
        { RecordOrder::ByName, { 9, 7, 4, 3, 5, 8, 1 } },
        // Numbers by value, then the names without one in their order.
        { RecordOrder::ByNumberInName, { 7, 4, 3, 1, 5, 8, 9 } },
        // Gleichsp., Impulse, TVXspezial, then the invalid mode 0.
        { RecordOrder::ByMode, { 1, 5, 9, 3, 7, 4, 8 } },
        { RecordOrder::EmptyLast, { 1, 3, 4, 5, 7, 8, 9 } },
    };
    const auto table = PreparedTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Order));
        EXPECT_EQ(SortedOrder(*table, c.Order), UsedThenEmpty(c.Used));
    }
}

TEST(RecordOrderTest, NumbersInNamesCompareByValueHoweverLong)
{
    auto table = std::make_unique<RecordTable>();
    ClearFileRecords(*table);
    const char* names[]
        = { "Lok 99999999999999999999999999", "Lok 10", "Lok 000000000000000000000000000012", "Lok 9", "Lok 0" };
    for (int n = 1; n <= 5; ++n)
        FileRecord(*table, n).Name = names[n - 1];
    for (const RecordOrder order : { RecordOrder::ByName, RecordOrder::ByNumberInName }) {
        const auto sorted = SortedOrder(*table, order);
        EXPECT_EQ(std::vector<int>(sorted.begin(), sorted.begin() + 5), (std::vector<int> { 5, 4, 2, 3, 1 }))
            << static_cast<int>(order);
    }
}

TEST(RecordOrderTest, SortingMovesWholeRecordsAndTheCurrentOneFollows)
{
    auto table = PreparedTable();
    const auto before = std::make_unique<RecordTable>(*table);
    int current = 1; // V 200
    ASSERT_TRUE(SortRecords(*table, RecordOrder::ByName, current));
    const int used[] = { 9, 7, 4, 3, 5, 8, 1 };
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(FileRecord(*table, n), FileRecord(*before, used[n - 1])) << n;
    EXPECT_EQ(FileRecord(*table, 8), FileRecord(*before, 2));
    EXPECT_EQ(FileRecord(*table, 9), FileRecord(*before, 6)) << "an empty record keeps its text";
    EXPECT_EQ(current, 7);
    EXPECT_EQ(Clipboard(*table), Clipboard(*before));

    // Already in order: nothing moves, and the caller makes no step of it.
    const auto sorted = std::make_unique<RecordTable>(*table);
    current = 0;
    EXPECT_FALSE(SortRecords(*table, RecordOrder::ByName, current));
    EXPECT_EQ(*table, *sorted);
    EXPECT_EQ(current, 0);

    current = 7; // V 200: by mode after Äpfel and Köf, the names of its mode
    ASSERT_TRUE(SortRecords(*table, RecordOrder::ByMode, current));
    EXPECT_EQ(FileRecord(*table, 1).Name, "\xC4pfel");
    EXPECT_EQ(FileRecord(*table, 2).Name,
        "K\xF6"
        "f");
    EXPECT_EQ(FileRecord(*table, 3).Name, "V 200") << "within a mode the names stay in order";
    EXPECT_EQ(current, 3);
}

TEST(RecordOrderTest, FindGoesOnFromTheCurrentRecordAndWrapsRound)
{
    struct Case {
        const char* Query;
        int After;
        int Found;
    };
    const Case cases[] = {
        { "br", 0, 3 }, // from the top
        { "br", 3, 4 }, // on after the current record
        { "BR", 7, 3 }, // round past 255, without regard to case
        { "kof", 0, 5 }, // Köf: no regard to accents
        { "\xF6", 5, 8 }, // ö finds Kof
        { "  v 200 ", 0, 1 }, // blanks round the text do not count
        { "V 200", 1, 1 }, // the only match is the current record itself
        { "7", 0, 7 }, // a record number
        { "1", 0, 1 }, // record 1 before the names holding a 1
        { "1", 1, 3 }, // then the names holding a 1
        { "256", 0, 0 }, // no such record, no such name
        { "Lok", 4, 0 }, // nothing matches
        { "   ", 0, 0 }, // a blank question finds nothing
        { "--", 9, 10 }, // empty records answer to their name
    };
    const auto table = PreparedTable();
    for (const Case& c : cases)
        EXPECT_EQ(FindRecord(*table, c.Query, c.After), c.Found) << '"' << c.Query << "\" after " << c.After;
}

} // namespace
} // namespace tvx
