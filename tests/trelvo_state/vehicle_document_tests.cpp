/*
 * Tests VehicleDocument's file lifecycle over a RecordTable that it edits in place: the step each
 * reply to the save question leads to, when discarding must ask, how the changed flag follows the
 * undo history and an explicit mark, and that a failed open or save leaves the name, the flag and
 * the table as they were. The fixture creates the table on the heap and builds the document over
 * it. It clears the file records after the temp directory is set up, so every test starts from the
 * same records.
 */
#include "vehicle_document.h"

#include "record_table_edits.h"
#include "test_dir.h"
#include "vehicle_files.h"

#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

TEST(VehicleDocumentTest, EachReplyToTheSaveQuestion)
{
    // Each of the three replies leads to its own step, and only Cancel keeps the user where they
    // are.
    EXPECT_EQ(StepAfter(SaveReply::Yes), DiscardStep::SaveAsFirst);
    EXPECT_EQ(StepAfter(SaveReply::No), DiscardStep::Go);
    EXPECT_EQ(StepAfter(SaveReply::Cancel), DiscardStep::Stay) << "Esc and the close box decide nothing";
}

class VehicleDocumentFileTest : public testing::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The clearing happens in SetUp, after the table and document members already exist, so
        // each test starts from the same records.
        ClearFileRecords(*table_);
    }

    // Large: 557 records.
    std::unique_ptr<RecordTable> table_ = std::make_unique<RecordTable>();
    // Declared after table_ so that member order builds the table before the document takes its
    // reference to it.
    VehicleDocument doc_ { *table_ };
};

TEST_F(VehicleDocumentFileTest, AsksOnlyWhenTheTableChanged)
{
    EXPECT_EQ(doc_.FileName(), NewVehicleFileName);
    EXPECT_FALSE(doc_.AsksBeforeDiscard());
    doc_.MarkChanged();
    EXPECT_TRUE(doc_.AsksBeforeDiscard());

    (*table_)[7].Name = "BR 218";
    // New must reset the records as well as the name and the flag; record 7's name shows that the
    // table itself was rewritten.
    doc_.New();
    EXPECT_EQ(doc_.FileName(), NewVehicleFileName);
    EXPECT_FALSE(doc_.AsksBeforeDiscard());
    EXPECT_NE((*table_)[7].Name, "BR 218") << "New starts from default records";
}

// The flag follows the history back to the saved step, unless an action
// that is no step (Copy) marked it; only a save clears that mark.
TEST_F(VehicleDocumentFileTest, ChangedFollowsTheHistoryAndTheMark)
{
    // false stands for the history having moved away from the saved step, and true for having come
    // back to it.
    doc_.SetAtSavedStep(false);
    EXPECT_TRUE(doc_.Changed());
    doc_.SetAtSavedStep(true);
    EXPECT_FALSE(doc_.Changed()) << "back at the saved step";

    doc_.MarkChanged();
    doc_.SetAtSavedStep(false);
    doc_.SetAtSavedStep(true);
    EXPECT_TRUE(doc_.AsksBeforeDiscard()) << "the mark outlives the way back";

    doc_.SetAtSavedStep(false);
    // Saving while away from the saved step makes the present step the saved one and clears the
    // Copy mark too.
    ASSERT_TRUE(doc_.SaveAs(Dir() / "c.tfz"));
    EXPECT_FALSE(doc_.Changed()) << "a save makes the present step the saved one";
}

TEST_F(VehicleDocumentFileTest, AFailedOpenChangesNothing)
{
    const auto file = Dir() / "a.tfz";
    (*table_)[1].Name = "V 100";
    ASSERT_TRUE(doc_.SaveAs(file));
    (*table_)[1].Name = "V 200";
    doc_.MarkChanged();

    // A missing file makes Open return false before anything is touched: the old name, the mark
    // and record 1's "V 200" all survive.
    EXPECT_FALSE(doc_.Open(Dir() / "missing.tfz"));
    EXPECT_EQ(doc_.FileName(), file);
    EXPECT_TRUE(doc_.Changed());
    EXPECT_EQ((*table_)[1].Name, "V 200");

    // A successful open takes the file's records and name and counts as unchanged.
    EXPECT_TRUE(doc_.Open(file));
    EXPECT_EQ(doc_.FileName(), file);
    EXPECT_FALSE(doc_.Changed());
    EXPECT_EQ((*table_)[1].Name, "V 100");
}

TEST_F(VehicleDocumentFileTest, ChangesCountAsSavedOnlyWhenWritten)
{
    // The folder "no folder" is never created, so writing into it must fail.
    const auto unwritable = Dir() / "no folder" / "b.tfz";
    doc_.MarkChanged();
    EXPECT_FALSE(doc_.SaveAs(unwritable));
    EXPECT_EQ(doc_.FileName(), unwritable) << "the chosen name is kept for the next try";
    EXPECT_TRUE(doc_.Changed());
    // Save reuses the kept name, so it fails the same way and the change still counts as unsaved.
    EXPECT_FALSE(doc_.Save());
    EXPECT_TRUE(doc_.Changed());

    const auto file = Dir() / "b.tfz";
    EXPECT_TRUE(doc_.SaveAs(file));
    EXPECT_FALSE(doc_.Changed());
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
} // namespace tvx
