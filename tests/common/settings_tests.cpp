/*
 * Checks the settings file of seventeen device entries, addresses 0 to 16, each made of three CR
 * LF lines: name, type and COM port. ReadSettings creates a default file when there is none and
 * reports Created, Read, ReadFailed or CreateFailed, clearing the table when it fails.
 * ReadSettingsForThrottle only reads, and on failure it leaves the table as it was. WriteSettings
 * replaces the file through a rename, so a failed write leaves the old file and no extra entry in
 * the folder.
 */
#include "settings.h"
#include "test_dir.h"
#include "text_file.h"

#include <fstream>

#include <gtest/gtest.h>

using namespace tvx;

namespace {

std::string Slurp(const std::filesystem::path& p)
{
    std::string bytes;
    ReadFileBytes(p, bytes);
    return bytes;
}

} // namespace

TEST(Settings, FirstStartCreatesTheDefaultFile)
{
    TestDir dir;
    StoredDeviceTable table;
    EXPECT_EQ(ReadSettings(dir / SettingsFileName, table), SettingsOutcome::Created);
    const std::string bytes = Slurp(dir / SettingsFileName);
    const auto lines = SplitLines(bytes);
    // Seventeen entries of three lines each give 51.
    ASSERT_EQ(lines.size(), 51u);
    // Each default entry is the name "TVX Adr.N", an empty type line and port 0.
    const std::string first = "TVX Adr.0\r\n\r\n0\r\n";
    const std::string last = "\r\nTVX Adr.16\r\n\r\n0\r\n";
    EXPECT_EQ(bytes.substr(0, first.size()), first);
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    EXPECT_EQ(table[16].Name, "TVX Adr.16");
    EXPECT_EQ(table[16].ComPort, 0);

    // The next start reads what was written.
    StoredDeviceTable again;
    EXPECT_EQ(ReadSettings(dir / SettingsFileName, again), SettingsOutcome::Read);
    EXPECT_EQ(again[5].Name, "TVX Adr.5");
}

TEST(Settings, RoundTripKeepsUmlautsAsSingleBytesAndEmptyNames)
{
    TestDir dir;
    StoredDeviceTable table;
    for (int i = 0; i < DeviceCount; ++i)
        table[i] = { DefaultDeviceName(i), "", 0 };
    table[2] = { "Br\xFC"
                 "cke S\xFC"
                 "d",
        "TVX5100 12V", 12 };
    table[3] = { "", "TVX5100AC", 99 };
    ASSERT_TRUE(WriteSettings(dir / SettingsFileName, table));
    const std::string bytes = Slurp(dir / SettingsFileName);
    EXPECT_NE(bytes.find("Br\xFC"
                         "cke S\xFC"
                         "d\r\nTVX5100 12V\r\n12\r\n"),
        std::string::npos);
    // An empty name still takes its own line: entry 2's port line ends, an empty line follows,
    // then entry 3's type.
    EXPECT_NE(bytes.find("\r\n\r\nTVX5100AC\r\n99\r\n"), std::string::npos);

    StoredDeviceTable back;
    ASSERT_TRUE(ReadSettingsForThrottle(dir / SettingsFileName, back));
    for (int i = 0; i < DeviceCount; ++i) {
        EXPECT_EQ(back[i].Name, table[i].Name) << i;
        EXPECT_EQ(back[i].Type, table[i].Type) << i;
        EXPECT_EQ(back[i].ComPort, table[i].ComPort) << i;
    }
}

TEST(Settings, ALineBreakInANameDoesNotShiftTheFile)
{
    TestDir dir;
    StoredDeviceTable table;
    table[0] = { "Br\xFC"
                 "cke\r\nS\xFC"
                 "d",
        "TVX5100 12V", 3 };
    table[1] = { "Halle\n", "", 7 };
    ASSERT_TRUE(WriteSettings(dir / SettingsFileName, table));
    EXPECT_EQ(SplitLines(Slurp(dir / SettingsFileName)).size(), 51u);
    StoredDeviceTable back;
    ASSERT_TRUE(ReadSettingsForThrottle(dir / SettingsFileName, back));
    // A CR LF inside a name becomes two blanks and a lone LF becomes one blank, so each entry
    // keeps its three lines.
    EXPECT_EQ(back[0].Name,
        "Br\xFC"
        "cke  S\xFC"
        "d");
    EXPECT_EQ(back[0].ComPort, 3);
    EXPECT_EQ(back[1].Name, "Halle ");
    EXPECT_EQ(back[1].ComPort, 7);
}

TEST(Settings, ShortAndDamagedFilesReadWithoutComplaint)
{
    TestDir dir;
    std::vector<std::string> lines;
    lines.reserve(32);
    for (int i = 0; i < 32; ++i)
        lines.push_back(i % 3 == 2 ? std::to_string(i) : "L" + std::to_string(i));
    Spit(dir / SettingsFileName, JoinCrLf(lines));
    StoredDeviceTable table;
    ASSERT_EQ(ReadSettings(dir / SettingsFileName, table), SettingsOutcome::Read);
    EXPECT_EQ(table[9].Name, "L27");
    EXPECT_EQ(table[9].ComPort, 29);
    EXPECT_EQ(table[10].Name, "L30");
    EXPECT_EQ(table[10].Type, "L31");
    EXPECT_EQ(table[10].ComPort, 0) << "line 33 is missing";
    for (int i = 11; i < DeviceCount; ++i) {
        EXPECT_EQ(table[i].Name, "");
        EXPECT_EQ(table[i].ComPort, 0);
    }

    // Port lines: "12 " is 12, text is 0, a lone LF or CR still ends a line,
    // lines past the 51st are ignored.
    std::string odd = "A\nB\n12 \rC\r\nD\r\nCOM4\r\n";
    for (int i = 2; i < DeviceCount; ++i)
        odd += "N\r\nT\r\n  -3x\r\n";
    odd += "extra\r\nlines\r\n";
    Spit(dir / SettingsFileName, odd);
    ASSERT_EQ(ReadSettings(dir / SettingsFileName, table), SettingsOutcome::Read);
    // The lines split as A, B, "12 ", C, D, COM4, so the port "12 " reads as 12 and "COM4" as 0.
    EXPECT_EQ(table[0].Name, "A");
    EXPECT_EQ(table[0].ComPort, 12);
    EXPECT_EQ(table[1].Name, "C");
    EXPECT_EQ(table[1].ComPort, 0);
    // Leading blanks are skipped and the sign is read, so "  -3x" gives -3. The two extra lines
    // past the 51st change nothing.
    EXPECT_EQ(table[16].ComPort, -3);
}

TEST(Settings, FailedWritesKeepTheOldFile)
{
    TestDir dir;
    StoredDeviceTable table;
    table[0].Name = "alt";
    ASSERT_TRUE(WriteSettings(dir / SettingsFileName, table));
    const std::string before = Slurp(dir / SettingsFileName);

    // A target whose folder does not exist cannot be written.
    EXPECT_FALSE(WriteSettings(dir / "missing" / SettingsFileName, table));
    // A folder in the place of the file: the rename fails, nothing is left behind.
    std::filesystem::create_directory(dir / "Blocked.ini");
    EXPECT_FALSE(WriteSettings(dir / "Blocked.ini", table));
    // Only the settings file and the Blocked.ini folder remain, so no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    EXPECT_EQ(Slurp(dir / SettingsFileName), before);
}

TEST(Settings, UncreatableFileLeavesAnEmptyTable)
{
    TestDir dir;
    StoredDeviceTable table;
    table[4].Name = "stale";
    // The file cannot be created in a missing folder, and the stale name is cleared.
    EXPECT_EQ(ReadSettings(dir / "missing" / SettingsFileName, table), SettingsOutcome::CreateFailed);
    for (const auto& d : table) {
        EXPECT_EQ(d.Name, "");
        EXPECT_EQ(d.ComPort, 0);
    }
    StoredDeviceTable trelvi;
    trelvi[1].Name = "kept";
    // With no file, ReadSettingsForThrottle returns false and leaves the table untouched.
    EXPECT_FALSE(ReadSettingsForThrottle(dir / SettingsFileName, trelvi));
    EXPECT_EQ(trelvi[1].Name, "kept");
}

TEST(Settings, AFolderInThePlaceOfTheFileIsNeitherReadNorReplaced)
{
    TestDir dir;
    std::filesystem::create_directory(dir / SettingsFileName);
    StoredDeviceTable table;
    table[2].Name = "stale";
    // A folder cannot be read as the file, so the table is cleared and the folder is not replaced
    // by a default file.
    EXPECT_EQ(ReadSettings(dir / SettingsFileName, table), SettingsOutcome::ReadFailed);
    EXPECT_EQ(table[2].Name, "");
    EXPECT_TRUE(std::filesystem::is_directory(dir / SettingsFileName));

    StoredDeviceTable trelvi;
    trelvi[1].Name = "kept";
    EXPECT_FALSE(ReadSettingsForThrottle(dir / SettingsFileName, trelvi));
    EXPECT_EQ(trelvi[1].Name, "kept");
}
