// Vehicle files: the exact bytes written, reading them back, and damaged files.
#include "record_builder.h"
#include "vehicle_files.h"

#include "test_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tvx {
namespace {

using VehicleFileTest = testing::TempDirTest;

// Only file records 1..RecordCount get defaults. Record 0 and everything past the file stay
// value-initialised, which later checks compare against VehicleRecord {}.
RecordTable DefaultTable()
{
    RecordTable table {};
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
    return table;
}

// Each record is nine CRLF lines in the order name, mode, Umax, Umin, Uimp, FrqA, FrqB, Tbes,
// Tbre. A text block of one empty line per record follows, so 255 records give 2295 + 255 = 2550
// lines.
std::string DefaultFileBytes()
{
    std::string bytes;
    for (int n = 0; n < RecordCount; ++n)
        bytes += "--------\r\n1\r\n12.0\r\n0.0\r\n6.0\r\n50\r\n50\r\n0\r\n0\r\n";
    for (int n = 0; n < RecordCount; ++n)
        bytes += "\r\n";
    return bytes;
}

// The nine record lines of a file with the given line end.
std::string RecordLines(const std::vector<std::string>& fields, const std::string& end)
{
    std::string bytes;
    for (const auto& f : fields)
        bytes += f + end;
    return bytes;
}

TEST_F(VehicleFileTest, DefaultTableWritesTheGoldenBytes)
{
    const RecordTable table = DefaultTable();
    const std::string expected = DefaultFileBytes();
    EXPECT_EQ(FormatVehicleFile(table), expected);
    const std::vector<std::string> lines = SplitLines(expected);
    ASSERT_EQ(lines.size(), 2550u);

    // A name with a space checks that the path is used as it is.
    const auto file = Dir() / "neue Datei.tfz";
    ASSERT_TRUE(WriteVehicleFile(file, table));
    std::string written;
    ASSERT_TRUE(ReadFileBytes(file, written));
    EXPECT_EQ(written, expected);

    // Record 0 is marked beforehand to show that reading to FirstFileRecord leaves the clipboard
    // alone, and the working copy stays zero.
    RecordTable back {};
    back[0].Name = "Zwischenablage";
    ASSERT_TRUE(ReadVehicleFile(file, back, FirstFileRecord));
    for (int n = 1; n <= RecordCount; ++n)
        ASSERT_EQ(back[n], DefaultRecord()) << n;
    EXPECT_EQ(back[0].Name, "Zwischenablage");
    EXPECT_EQ(back[WorkingCopyRecord], VehicleRecord {});
}

TEST_F(VehicleFileTest, UmlautsAndOddNumbersRoundTrip)
{
    RecordTable table = DefaultTable();
    VehicleRecord& first = table[1];
    first.Name = "K\xF6"
                 "f II";
    first.Mode = 3;
    first.Umax = 12.34f;
    first.Umin = -0.04f;
    first.Uimp = 7.25f;
    first.FrqA = 120.0f;
    first.FrqB = 99.5f;
    first.Tbes = 250.0f; // outside the edit limits: files keep what they get
    first.Tbre = 0.4f;
    first.Text = "Gr\xFC\xDF"
                 "e \x80 \xE4\xF6\xFC";
    table[255].Name = "\xC4\xD6\xDC\xDF"
                      "Langname";
    table[255].Text = "Ende";

    const auto file = Dir() / "Loks.tfz";
    ASSERT_TRUE(WriteVehicleFile(file, table));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    const std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 2550u);
    // Voltages get one decimal and frequencies and seconds none: -0.04 shows as 0.0 without a
    // sign, the tie 7.25 becomes 7.3, 99.5 becomes 100 and 0.4 becomes 0.
    const std::vector<std::string> firstRecord(lines.begin(), lines.begin() + 9);
    EXPECT_EQ(firstRecord,
        (std::vector<std::string> {
            std::string("K\xF6") + "f II", "3", "12.3", "0.0", "7.3", "120", "100", "250", "0" }));
    EXPECT_EQ(lines[254 * 9],
        "\xC4\xD6\xDC\xDF"
        "Langname");
    EXPECT_EQ(lines[2295],
        "Gr\xFC\xDF"
        "e \x80 \xE4\xF6\xFC");
    EXPECT_EQ(lines[2549], "Ende");

    // Read into the library range: the values come back as written.
    RecordTable back = DefaultTable();
    // File record n lands at LibraryBase + n, and the values read back are the rounded ones from
    // the text, not those in memory.
    ASSERT_TRUE(ReadVehicleFile(file, back, LibraryBase + 1));
    VehicleRecord expected = first;
    expected.Umax = 12.3f;
    expected.Umin = 0.0f;
    expected.Uimp = 7.3f;
    expected.FrqB = 100.0f;
    expected.Tbre = 0.0f;
    EXPECT_EQ(back[LibraryBase + 1], expected);
    EXPECT_EQ(back[LibraryBase + 255], table[255]);
    EXPECT_EQ(back[LibraryBase + 100], DefaultRecord());
    EXPECT_EQ(back[LibraryBase], VehicleRecord {});
    EXPECT_EQ(back[RecordTableSize - 1], VehicleRecord {});
    EXPECT_EQ(back[1], DefaultRecord()); // the file table stays
}

TEST_F(VehicleFileTest, ShortAndDamagedFilesReadAsFarAsTheyGo)
{
    const std::string firstRecord = "V200\r\n2\r\n14.5\r\n1.5\r\n6.0\r\n40\r\n60\r\n10\r\n20\r\n";
    RecordTable table = DefaultTable();
    table[3].Text = "alt";
    // The data holds one full record and a lone name line. Record 2 takes the name with every
    // other field zero, and records 3 onward are reset completely, so the text "alt" is cleared
    // too.
    ParseVehicleFile(firstRecord + "Name2\r\n", table, FirstFileRecord);
    EXPECT_EQ(table[1], Record("V200").Mode(2).Volts(14.5f, 1.5f, 6.0f).Hertz(40, 60).Seconds(10, 20).Text("").Build());
    EXPECT_EQ(table[2], Record("Name2", VehicleRecord {}).Build());
    for (int n = 3; n <= RecordCount; ++n) {
        VehicleRecord zero;
        ASSERT_EQ(table[n], zero) << n; // names empty, numbers 0, texts cleared
    }
    EXPECT_EQ(table[1].Text, "");

    // Lone CR or lone LF end lines as well; values keep only their leading number.
    for (const std::string end : { "\r", "\n" }) {
        RecordTable t {};
        // Reading gives mode 2.6 → 3, "12,5" → 12, "3 V" → 3, "x" and "" → 0, "1e2" → 100. Seconds
        // keep 7.9 and are not rounded on reading.
        ParseVehicleFile(
            RecordLines({ "BR 01", "2.6", "12,5", "3 V", "x", "1e2", "-5", "", "7.9" }, end), t, FirstFileRecord);
        EXPECT_EQ(t[1], Record("BR 01").Mode(3).Volts(12, 3, 0).Hertz(100, -5).Seconds(0, 7.9f).Text("").Build());
    }
}

// Halves round away from zero (2.5 → 3, -1.5 → -2), and values beyond int are clamped to its
// limits.
TEST_F(VehicleFileTest, ModeIsRoundedToTheNearestWholeNumber)
{
    const struct {
        const char* line;
        int mode;
    } cases[] = { { "2.6", 3 }, { "2.5", 3 }, { "2.4", 2 }, { "-0.4", 0 }, { "-1.5", -2 }, { "abc", 0 },
        { "1e20", 2147483647 }, { "-1e20", -2147483647 - 1 } };
    for (const auto& c : cases) {
        RecordTable table {};
        // Only the name and mode lines are given; every line after them is missing.
        ParseVehicleFile(std::string("Lok\r\n") + c.line + "\r\n", table, FirstFileRecord);
        EXPECT_EQ(table[1].Mode, c.mode) << c.line;
    }
}

TEST_F(VehicleFileTest, TextBlockIsOptional)
{
    // Cutting the last 510 bytes drops the 255 CRLF lines of the text block and leaves the 2295
    // record lines.
    const std::string records = FormatVehicleFile(DefaultTable()).substr(0, DefaultFileBytes().size() - 510);
    ASSERT_EQ(SplitLines(records).size(), 2295u);

    RecordTable table = DefaultTable();
    table[7].Text = "vorher";
    // A file without the block still clears the texts that were there before.
    ParseVehicleFile(records, table, FirstFileRecord);
    EXPECT_EQ(table[7].Text, "");

    // With the block, texts come back; a block cut short leaves the rest empty.
    ParseVehicleFile(records + "eins\r\nzwei\r\n\r\nvier", table, FirstFileRecord);
    EXPECT_EQ(table[1].Text, "eins");
    EXPECT_EQ(table[2].Text, "zwei");
    EXPECT_EQ(table[3].Text, "");
    EXPECT_EQ(table[4].Text, "vier");
    EXPECT_EQ(table[5].Text, "");
    EXPECT_EQ(table[1].Name, "--------");
}

TEST_F(VehicleFileTest, UnreadableFilesLeaveTheTable)
{
    const RecordTable before = [] {
        RecordTable t = DefaultTable();
        t[1].Name = "bleibt";
        return t;
    }();
    RecordTable table = before;
    EXPECT_FALSE(ReadVehicleFile(Dir() / "fehlt.tfz", table, FirstFileRecord));
    EXPECT_FALSE(ReadVehicleFile(Dir(), table, FirstFileRecord)); // a folder
    const auto file = Dir() / "Loks.tfz";
    ASSERT_TRUE(WriteVehicleFile(file, DefaultTable()));
    // -1 and 10000 lie outside the table, and RecordTableSize - RecordCount + 1 would make the
    // last record run one past its end.
    for (const int badIndex : { -1, RecordTableSize - RecordCount + 1, 10000 })
        EXPECT_FALSE(ReadVehicleFile(file, table, badIndex)) << badIndex;
    // After every failed read the table is exactly as it was, so a failure changes nothing.
    EXPECT_EQ(table, before);
}

TEST_F(VehicleFileTest, LineBreaksInTextsDoNotShiftTheFile)
{
    RecordTable table = DefaultTable();
    // CR and LF each become a space, "A\r\nB" turns into "A  B", so every record keeps its nine
    // lines.
    table[1].Name = "A\r\nB";
    table[1].Text = "zwei\nZeilen";
    const auto file = Dir() / "Loks.tfz";
    ASSERT_TRUE(WriteVehicleFile(file, table));
    RecordTable back {};
    ASSERT_TRUE(ReadVehicleFile(file, back, FirstFileRecord));
    EXPECT_EQ(back[1].Name, "A  B");
    EXPECT_EQ(back[1].Text, "zwei Zeilen");
    EXPECT_EQ(back[2], DefaultRecord());
    EXPECT_EQ(SplitLines(FormatVehicleFile(table)).size(), 2550u);
}

TEST_F(VehicleFileTest, FailedWritesKeepThePreviousFile)
{
    // A missing parent folder is not created.
    EXPECT_FALSE(WriteVehicleFile(Dir() / "fehlt" / "Loks.tfz", DefaultTable()));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "fehlt"));

    // A plain file stands where a folder is expected, so the path beneath it cannot be written.
    const auto blocker = Dir() / "keinOrdner";
    ASSERT_TRUE(WriteFileAtomically(blocker, "x"));
    EXPECT_FALSE(WriteVehicleFile(blocker / "Loks.tfz", DefaultTable()));

    const auto file = Dir() / "Loks.tfz";
    const std::string previous = "alte Datei\r\n";
    ASSERT_TRUE(WriteFileAtomically(file, previous));
    RecordTable table = DefaultTable();
    table[1].Name = "neu";

    // POSIX only: Windows has no file size limit per process to break a write.
#ifndef _WIN32
    // A write that fails half-way (file size limit) must not count as saved.
    {
        // SIGXFSZ is ignored so that passing the size limit makes the write fail with an error
        // instead of ending the process. The 100-byte limit lies far below the file's size.
        struct sigaction ignore = {};
        struct sigaction old = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old);
        rlimit oldLimit = {};
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = WriteVehicleFile(file, table);
        // The limit and signal handler are restored before the expectation, so later file work is
        // not cut short.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        sigaction(SIGXFSZ, &old, nullptr);
        EXPECT_FALSE(written);
    }
    // A folder that takes no new file (not enforced for root): a new vehicle
    // file cannot be made there. (An existing one the user may write is
    // written in place, as a plain write would.)
    if (geteuid() != 0) {
        // Write permission is given back afterwards so that the folder can be removed when the
        // test ends.
        std::filesystem::permissions(Dir(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
        EXPECT_FALSE(WriteVehicleFile(Dir() / "Neu.tfz", table));
        std::filesystem::permissions(Dir(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
#endif
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, previous);
    // Only the blocker file and Loks.tfz may remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 2) << "no temporary left";
}

} // namespace
} // namespace tvx
