// The record buttons' table operations, with record 0 as the clipboard and
// the cases where no row is chosen (current record 0).
#include "record_table_edits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvx {
namespace {

enum class Op { Copy, Paste, Cut, Insert, MoveUp, MoveDown };

// Records First..Last now hold what records From.. held before;
// From == Blank: they are default records.
constexpr int Blank = -1;
struct Moved {
    int First;
    int Last;
    int From;
};

struct EditCase {
    const char* Label;
    Op Operation;
    int Current;
    bool Changed; // false: the table stays exactly as it was
    int CurrentAfter;
    std::vector<Moved> Expected; // every record not named here stays
};

std::string NameOf(int n)
{
    return n == ClipboardRecord ? "Ablage" : "Lok " + std::to_string(n);
}

// Every record named after its number, the clipboard "Ablage"; the records
// past the file (working copy, library) are named too, to see them untouched.
std::unique_ptr<RecordTable> NamedTable()
{
    auto table = std::make_unique<RecordTable>();
    for (int n = 0; n < RecordTableSize; ++n) {
        VehicleRecord& r = (*table)[static_cast<std::size_t>(n)];
        r = DefaultRecord();
        r.Name = NameOf(n);
        r.Mode = 1 + n % 3;
        r.Text = "Text " + std::to_string(n);
    }
    return table;
}

bool Apply(Op op, RecordTable& table, int& current)
{
    switch (op) {
    case Op::Copy:
        CopyRecord(table, current);
        return true;
    case Op::Paste:
        PasteRecord(table, current);
        return true;
    case Op::Cut:
        CutRecord(table, current);
        return true;
    case Op::Insert:
        InsertRecord(table, current);
        return true;
    case Op::MoveUp:
        return MoveRecordUp(table, current);
    case Op::MoveDown:
        return MoveRecordDown(table, current);
    }
    return false;
}

TEST(RecordTableEdits, ButtonsOnTheTableAndTheClipboard)
{
    const int Last = RecordCount;
    const EditCase cases[] = {
        { "copy", Op::Copy, 5, true, 5, { { 0, 0, 5 } } },
        { "copy without a row", Op::Copy, 0, true, 0, {} },
        { "paste", Op::Paste, 5, true, 5, { { 5, 5, 0 } } },
        { "paste into the last record", Op::Paste, Last, true, Last, { { Last, Last, 0 } } },
        { "paste without a row", Op::Paste, 0, true, 0, {} },
        { "cut", Op::Cut, 5, true, 5, { { 0, 0, 5 }, { 5, Last - 1, 6 }, { Last, Last, Blank } } },
        { "cut the last record", Op::Cut, Last, true, Last, { { 0, 0, Last }, { Last, Last, Blank } } },
        // The whole file moves up into the clipboard.
        { "cut without a row", Op::Cut, 0, true, 0, { { 0, Last - 1, 1 }, { Last, Last, Blank } } },
        { "insert", Op::Insert, 5, true, 5, { { 5, 5, 0 }, { 6, Last, 5 } } },
        { "insert at the last record", Op::Insert, Last, true, Last, { { Last, Last, 0 } } },
        // The file moves down one below the clipboard, which stays.
        { "insert without a row", Op::Insert, 0, true, 0, { { 1, Last, 0 } } },
        { "move up", Op::MoveUp, 5, true, 4, { { 0, 0, 5 }, { 4, 4, 5 }, { 5, 5, 4 } } },
        { "move the last record up", Op::MoveUp, Last, true, Last - 1,
            { { 0, 0, Last }, { Last - 1, Last - 1, Last }, { Last, Last, Last - 1 } } },
        { "move the first record up", Op::MoveUp, 1, false, 1, {} },
        { "move up without a row", Op::MoveUp, 0, false, 0, {} },
        { "move down", Op::MoveDown, 5, true, 6, { { 0, 0, 5 }, { 5, 5, 6 }, { 6, 6, 5 } } },
        { "move the last record but one down", Op::MoveDown, Last - 1, true, Last,
            { { 0, 0, Last - 1 }, { Last - 1, Last - 1, Last }, { Last, Last, Last - 1 } } },
        { "move the last record down", Op::MoveDown, Last, false, Last, {} },
        // The clipboard takes record 1, the file stays, row 1 becomes current.
        { "move down without a row", Op::MoveDown, 0, true, 1, { { 0, 0, 1 } } },
    };
    const auto before = NamedTable();
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.Label);
        auto table = NamedTable();
        int current = c.Current;
        EXPECT_EQ(Apply(c.Operation, *table, current), c.Changed);
        EXPECT_EQ(current, c.CurrentAfter);

        auto expected = NamedTable();
        for (const Moved& m : c.Expected) {
            for (int n = m.First; n <= m.Last; ++n)
                (*expected)[static_cast<std::size_t>(n)]
                    = m.From == Blank ? DefaultRecord() : (*before)[static_cast<std::size_t>(m.From + n - m.First)];
        }
        for (int n = 0; n < RecordTableSize; ++n)
            EXPECT_EQ((*table)[static_cast<std::size_t>(n)], (*expected)[static_cast<std::size_t>(n)])
                << "record " << n << " is " << (*table)[static_cast<std::size_t>(n)].Name;
    }
}

TEST(RecordTableEdits, CutThenInsertRestoresTheFileAndCopyPasteDuplicates)
{
    const auto before = NamedTable();
    auto table = NamedTable();
    CutRecord(*table, 7);
    InsertRecord(*table, 7);
    for (int n = 1; n < RecordTableSize; ++n)
        EXPECT_EQ((*table)[static_cast<std::size_t>(n)], (*before)[static_cast<std::size_t>(n)]) << "record " << n;
    EXPECT_EQ((*table)[ClipboardRecord], (*before)[7]);

    CopyRecord(*table, 3);
    PasteRecord(*table, 9);
    EXPECT_EQ((*table)[9], (*before)[3]);
    EXPECT_EQ((*table)[3], (*before)[3]);
}

TEST(RecordTableEdits, ClearingTheFileKeepsWorkingCopyAndLibrary)
{
    auto table = NamedTable();
    ClearFileRecords(*table);
    for (int n = 0; n <= RecordCount; ++n)
        EXPECT_EQ((*table)[static_cast<std::size_t>(n)], DefaultRecord()) << "record " << n;
    EXPECT_EQ((*table)[WorkingCopyRecord].Name, NameOf(WorkingCopyRecord));
    EXPECT_EQ((*table)[LibraryBase + 1].Name, NameOf(LibraryBase + 1));
}

} // namespace
} // namespace tvx
