#include "transfer_start.h"

#include "test_dir.h"
#include "vehicle_files.h"

#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

TEST(TransferStartTest, OnlyAnUploadWithoutTheCharacterTableAsks)
{
    CharTables read;
    read.WinTabRead = true;
    const CharTables unread;
    EXPECT_TRUE(AsksBeforeTransfer(TransferKind::Upload, unread));
    EXPECT_FALSE(AsksBeforeTransfer(TransferKind::Upload, read));
    EXPECT_FALSE(AsksBeforeTransfer(TransferKind::Download, unread));
}

TEST(TransferStartTest, TheJobIsTheSelectedDevices)
{
    auto state = std::make_unique<TrelvoState>();
    state->WorkDir = "work";
    state->DeviceTable[3].ComPort = 12;
    state->SelectedDevice = 3;
    TransferJob job = TransferJobFor(TransferKind::Upload, *state);
    EXPECT_EQ(job.Kind, TransferKind::Upload);
    EXPECT_EQ(job.SelectedDevice, 3);
    EXPECT_EQ(job.ComPort, 12);
    EXPECT_EQ(job.NamesFile, NamesFilePath("work", 3));

    state->SelectedDevice = DeviceCount;
    job = TransferJobFor(TransferKind::Download, *state);
    EXPECT_EQ(job.ComPort, 0) << "an address outside the table has no port";
    EXPECT_EQ(job.SelectedDevice, DeviceCount);
}

using BackupFileTest = testing::TempDirTest;

TEST_F(BackupFileTest, ADatedNameOfItsOwnInTheBackupFolder)
{
    const BackupStamp stamp { 2026, 12, 5, 7, 4 };
    const auto folder = Dir() / "Sicherungen";
    const auto first = NewBackupFile(Dir(), stamp, 5, "Keller");
    EXPECT_EQ(first, folder / "2026-12-05 07-04 TVX5 Keller.tfz");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Two backups in the same minute: the second does not replace the first.
    Spit(first, "");
    EXPECT_EQ(NewBackupFile(Dir(), stamp, 5, "Keller"), folder / "2026-12-05 07-04 TVX5 Keller (2).tfz");
    // What a file system may refuse in a name does not reach it.
    EXPECT_EQ(
        NewBackupFile(Dir(), stamp, 12, "K\xF6ln/\xDC:1 *. "), folder / "2026-12-05 07-04 TVX12 Koeln_Ue_1 __.tfz");
    EXPECT_EQ(NewBackupFile(Dir(), stamp, 0, ""), folder / "2026-12-05 07-04 TVX0.tfz");

    // No folder can be made where a file of its name stands.
    Spit(Dir() / "Datei", "");
    EXPECT_TRUE(NewBackupFile(Dir() / "Datei", stamp, 5, "Keller").empty());
}

} // namespace
} // namespace tvx
