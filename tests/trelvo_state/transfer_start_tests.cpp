#include "transfer_start.h"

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

} // namespace
} // namespace tvx
