/*
 * Runs LoadStartData against temporary directories in three situations: a first start with the
 * asset tables present, a work folder where the settings file cannot be created, and a settings
 * path that exists as a folder. ScriptedDialogs records every dialog, so each test checks the
 * warnings shown and then the device table, the loaded tables and the throttle window slots. The
 * last argument differs between the tests (1279 and 1280), and the slot positions checked differ
 * with it, as the comments on those lines note.
 */
#include "start_data.h"

#include "encoding.h"
#include "scripted_dialogs.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Writes count lines of consecutive numbers, each ending in CRLF. A count of 77 and a value of 100
// give 100 through 176. A failed open ends only this helper.
void WriteLines(const QString& path, int count, int value)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < count; ++i)
        f.write(QByteArray::number(value + i) + "\r\n");
}

TEST(StartData, FirstStartCreatesSettingsAndLoadsTablesAndSlots)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Assets"));
    const QString assets = QDir(dir.path()).filePath(QStringLiteral("Assets"));
    WriteLines(QDir(assets).filePath(QStringLiteral("scroll_tab.dat")), 77, 100);
    WriteLines(QDir(assets).filePath(QStringLiteral("win_tab.dat")), 256, 0);

    TrelvoState state;
    state.WorkDir = ToPath(dir.path());
    ScriptedDialogs dialogs;
    // Loaded with a null third argument and the assets folder written above.
    LoadStartData(state, dialogs, nullptr, assets, 1279);

    // A successful first start shows no dialog at all.
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(state.DeviceTable[0].Name, "TVX Adr.0");
    EXPECT_EQ(state.DeviceTable[16].Name, "TVX Adr.16");
    EXPECT_EQ(state.DeviceTable[16].ComPort, 0);
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("Trelvo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The new settings file starts with one entry per device: the name, an empty line, and 0.
    EXPECT_TRUE(ini.readAll().startsWith("TVX Adr.0\r\n\r\n0\r\nTVX Adr.1\r\n"));
    // The last of 77 lines starting at 100 is 100 + 76 = 176. The win table likewise ends with 0 +
    // 255.
    EXPECT_EQ(state.Tables.scroll_tab[76], 176);
    EXPECT_EQ(state.Tables.win_tab[255], 255);
    EXPECT_EQ(state.ThrottleWindowSlots[4].Y, 390); // four per row
}

TEST(StartData, SettingsThatCannotBeCreatedAreReportedAndLeaveTheTableEmpty)
{
    QTemporaryDir dir;
    TrelvoState state;
    // A stale entry is planted here to check that a failed create still clears the table.
    state.DeviceTable[3].Name = "stale";
    // The work folder does not exist, so Trelvo.ini cannot be created in it.
    state.WorkDir = ToPath(QDir(dir.path()).filePath(QStringLiteral("missing-folder")));
    ScriptedDialogs dialogs;
    LoadStartData(state, dialogs, nullptr, dir.path(), 1280);

    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[0].Text, SettingsWriteFailedText());
    EXPECT_EQ(state.DeviceTable[3].Name, "");
    EXPECT_EQ(state.ThrottleWindowSlots[6].Y, 610); // six per row
}

TEST(StartData, ASettingsFileThatCannotBeReadIsReportedAndKept)
{
    QTemporaryDir dir;
    // A folder in place of the file: it exists, but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Trelvo.ini")));
    TrelvoState state;
    state.WorkDir = ToPath(dir.path());
    ScriptedDialogs dialogs;
    LoadStartData(state, dialogs, nullptr, dir.path(), 1280);

    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[0].Text, SettingsReadFailedText());
    // The read failure is flagged on the state, and the device table stays empty.
    EXPECT_TRUE(state.SettingsUnread);
    EXPECT_EQ(state.DeviceTable[0].Name, "");
}

} // namespace
} // namespace tvx
