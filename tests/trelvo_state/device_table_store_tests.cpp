/*
 * Checks how a reply to the device-name prompt changes the name of device 2 and whether the device
 * table is then written to the settings file. Each case starts from a fresh state in a temporary
 * folder with device 2 named Keller, applies TakeDeviceName and then calls StoreDeviceTable. The
 * SettingsUnread flag decides whether an unchanged table is kept rather than written.
 * OneLineName's handling of line breaks and the rejection of indices outside the table are checked
 * on their own.
 */
#include "device_table_store.h"

#include "settings.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tvx {
namespace {

struct NameCase {
    const char* What;
    bool Unread; // "Trelvo.ini" could not be read at start
    NameReply Reply;
    std::string NameAfter;
    bool WrittenAfter;
};

class DeviceNameTest : public testing::TempDirTest {
protected:
    std::unique_ptr<TrelvoState> State()
    {
        auto state = std::make_unique<TrelvoState>();
        state->WorkDir = Dir();
        state->DeviceTable[2].Name = "Keller";
        return state;
    }
};

TEST_F(DeviceNameTest, WhatEachAnswerDoesToTheNameAndTheFile)
{
    // The cases show the rules. While the settings were unread, a cancel leaves nothing to write.
    // A confirmed reply with its second flag false keeps Keller and ignores the text Kel, yet
    // still gets the table written.
    const NameCase cases[] = {
        { "cancel", false, { false, true, "Dach" }, "Keller", true },
        { "cancel while unread", true, { false, true, "Dach" }, "Keller", false },
        { "confirmed unchanged", true, { true, false, "Kel" }, "Keller", true },
        { "edited", true, { true, true, "Dach" }, "Dach", true },
        { "edited to empty", false, { true, true, "" }, "", true },
        { "line breaks", false, { true, true, "a\r\nb\nc\rd" }, "a b c d", true },
    };
    for (const NameCase& c : cases) {
        auto state = State();
        state->SettingsUnread = c.Unread;
        TakeDeviceName(*state, 2, c.Reply);
        EXPECT_EQ(state->DeviceTable[2].Name, c.NameAfter) << c.What;
        EXPECT_EQ(StoreDeviceTable(*state), c.WrittenAfter ? StoreOutcome::Written : StoreOutcome::Kept) << c.What;
        EXPECT_EQ(std::filesystem::exists(state->SettingsPath()), c.WrittenAfter) << c.What;
        // The file is removed so that the next case's existence check starts without it.
        std::filesystem::remove(state->SettingsPath());
    }
}

TEST_F(DeviceNameTest, ASearchMakesAnUnreadTableWritable)
{
    auto state = State();
    state->SettingsUnread = true;
    // An unread table stays unwritten until DeviceTableChanged marks it as changed.
    EXPECT_EQ(StoreDeviceTable(*state), StoreOutcome::Kept);
    DeviceTableChanged(*state);
    ASSERT_EQ(StoreDeviceTable(*state), StoreOutcome::Written);
    StoredDeviceTable read;
    ASSERT_EQ(ReadSettings(state->SettingsPath(), read), SettingsOutcome::Read);
    EXPECT_EQ(read[2].Name, "Keller");

    // A work folder that does not exist makes the store fail.
    state->WorkDir = Dir() / "no folder";
    EXPECT_EQ(StoreDeviceTable(*state), StoreOutcome::Failed);
}

TEST(OneLineNameTest, EachBreakBecomesOneBlank)
{
    EXPECT_EQ(OneLineName("a\r\nb"), "a b");
    // The pair \r\n counts as one break, so two pairs give two blanks. In the next check, \n\r is
    // two breaks.
    EXPECT_EQ(OneLineName("a\r\n\r\nb"), "a  b");
    EXPECT_EQ(OneLineName("\n\r"), "  ");
    EXPECT_EQ(OneLineName("a\r"), "a ");
    // Bytes above 0x7F are left as they are.
    EXPECT_EQ(OneLineName("\xe4rger"), "\xe4rger") << "Windows-1252 bytes pass";
}

TEST(DeviceNameIndexTest, AnIndexOutsideTheTableChangesNothing)
{
    auto state = std::make_unique<TrelvoState>();
    state->SettingsUnread = true;
    // DeviceCount is one past the last valid index. SettingsUnread staying true shows that neither
    // call changed anything.
    TakeDeviceName(*state, DeviceCount, { true, true, "x" });
    TakeDeviceName(*state, -1, { true, true, "x" });
    EXPECT_TRUE(state->SettingsUnread);
}

} // namespace
} // namespace tvx
