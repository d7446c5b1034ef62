// A step of the file's history: what it keeps and what taking it back and
// doing it again restore.
#include "record_table_edits.h"
#include "record_table_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tvx {
namespace {

TEST(RecordTableStepTest, UndoAndRedoRestoreTheFileRecordsAndTheCurrentOne)
{
    auto table = std::make_unique<RecordTable>();
    ClearFileRecords(*table);
    for (int n = 1; n <= RecordCount; ++n)
        FileRecord(*table, n).Name = "Lok" + std::to_string(n);
    LibraryRecord(*table, 1).Name = "Bibliothek";
    const auto before = std::make_unique<RecordTable>(*table);

    const FileRecords saved = CopyFileRecords(*table);
    CutRecord(*table, 10);
    const auto after = std::make_unique<RecordTable>(*table);
    const RecordTableStep step(saved, 10, *table, 10);
    EXPECT_FALSE(step.Empty());
    EXPECT_EQ(step.ChangedRecords(), 246) << "records 10..255 moved";

    // Whatever was copied since stays: the clipboard is no part of the step.
    Clipboard(*table).Name = "später kopiert";
    EXPECT_EQ(step.Undo(*table), 10);
    auto expected = std::make_unique<RecordTable>(*before);
    Clipboard(*expected).Name = "später kopiert";
    EXPECT_EQ(*table, *expected);

    EXPECT_EQ(step.Redo(*table), 10);
    Clipboard(*after).Name = "später kopiert";
    EXPECT_EQ(*table, *after);

    int current = 4;
    const FileRecords moved = CopyFileRecords(*table);
    ASSERT_TRUE(MoveRecordUp(*table, current));
    const RecordTableStep move(moved, 4, *table, current);
    EXPECT_EQ(move.ChangedRecords(), 2);
    EXPECT_EQ(move.Undo(*table), 4);
    EXPECT_EQ(move.Redo(*table), 3);

    EXPECT_TRUE(RecordTableStep(CopyFileRecords(*table), 1, *table, 1).Empty());
}

} // namespace
} // namespace tvx
