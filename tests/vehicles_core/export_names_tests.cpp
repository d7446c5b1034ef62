// The export table for spreadsheets and the names file a throttle program reads.
#include "vehicle_files.h"

#include "test_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

using ExportFileTest = testing::TempDirTest;
using NamesFileTest = testing::TempDirTest;

// Gives records 1 to RecordCount their defaults and leaves index 0 and every index above
// RecordCount value-initialized.
RecordTable DefaultTable()
{
    RecordTable table {};
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
    return table;
}

// Whatever the extension is, upper case or empty, it becomes .txt; a dot in a folder name is left
// alone, and a .txt file maps to itself, which the writer has to refuse.
TEST(ExportPath, ReplacesTheExtension)
{
    const struct {
        const char* vehicleFile;
        const char* exportFile;
    } cases[] = {
        { "Loks.tfz", "Loks.txt" },
        { "neue Datei.tfz", "neue Datei.txt" },
        { "Lokliste", "Lokliste.txt" },
        { "Loks.TFZ", "Loks.txt" },
        { "Loks.", "Loks.txt" },
        { "Daten.alt/Lokliste", "Daten.alt/Lokliste.txt" },
        { "/home/bahn/Loks.tfz", "/home/bahn/Loks.txt" },
        { "C:\\Daten\\Loks.tfz", "C:\\Daten\\Loks.txt" },
        { "Loks.txt", "Loks.txt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportPath(c.vehicleFile), std::filesystem::path(c.exportFile)) << c.vehicleFile;
}

// Record 2 traced: the TAB in the name becomes a space, the voltages get one decimal with a comma
// (1.25 gives "1,3", 15.96 gives "16,0"), and frequencies and times are rounded to whole numbers
// (99.4 gives 99, 7.5 gives 8). FrqA 120 is written as it is, without the editor's limit.
TEST(ExportFile, HeaderRecordsAndDecimalComma)
{
    RecordTable table = DefaultTable();
    table[2].Name = "Gl\xE4ser\tzug"; // a TAB would move the columns
    table[2].Mode = 3;
    table[2].Umax = 12.0f;
    table[2].Umin = 1.25f;
    table[2].Uimp = 15.96f;
    table[2].FrqA = 120.0f;
    table[2].FrqB = 99.4f;
    table[2].Tbes = 240.0f;
    table[2].Tbre = 7.5f;
    table[2].Text = "Text mit \xFC";
    table[255].Name = "letzter";

    const std::string bytes = FormatExportFile(table);
    const std::vector<std::string> lines = SplitLines(bytes);
    // One header line plus records 1 to 255.
    ASSERT_EQ(lines.size(), 256u);
    // The header is exactly 51 bytes, CRLF included.
    EXPECT_EQ(bytes.substr(0, 51), "Name\tMode\tUmax\tUmin\tUimp\tFrqA\tFrqB\tTbes\tTbre\tText\r\n");
    EXPECT_EQ(lines[1], "--------\t1\t12,0\t0,0\t6,0\t50\t50\t0\t0\t");
    EXPECT_EQ(lines[2], "Gl\xE4ser zug\t3\t12,0\t1,3\t16,0\t120\t99\t240\t8\tText mit \xFC");
    EXPECT_EQ(lines[255], "letzter\t1\t12,0\t0,0\t6,0\t50\t50\t0\t0\t");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos); // every record has its line
}

TEST_F(ExportFileTest, WritesBesideTheVehicleFile)
{
    const RecordTable table = DefaultTable();
    const auto vehicleFile = Dir() / "Loks.tfz";
    const auto exportFile = ExportPath(vehicleFile);
    EXPECT_EQ(exportFile, Dir() / "Loks.txt");
    ASSERT_TRUE(WriteExportFile(exportFile, vehicleFile, table));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(exportFile, bytes));
    EXPECT_EQ(bytes, FormatExportFile(table));

    // A missing folder makes the write fail instead of creating the folder.
    EXPECT_FALSE(WriteExportFile(Dir() / "fehlt" / "Loks.txt", vehicleFile, table));
}

TEST_F(ExportFileTest, NeverReplacesTheVehicleFileItself)
{
    const auto vehicleFile = Dir() / "Loks.txt";
    RecordTable table = DefaultTable();
    table[1].Name = "wichtig";
    ASSERT_TRUE(WriteVehicleFile(vehicleFile, table));
    const std::string document = FormatVehicleFile(table);

    // Three spellings of the vehicle file's own path; each must be refused.
    const std::filesystem::path sameFile[] = {
        ExportPath(vehicleFile),
        Dir() / "." / "Loks.txt",
        Dir() / "sub" / ".." / "Loks.txt",
    };
    std::filesystem::create_directory(Dir() / "sub");
    for (const auto& exportFile : sameFile)
        EXPECT_FALSE(WriteExportFile(exportFile, vehicleFile, table)) << exportFile;
    // Also before the vehicle file was ever saved.
    EXPECT_FALSE(WriteExportFile(Dir() / "neu.txt", Dir() / "neu.txt", table));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "neu.txt"));

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(vehicleFile, bytes));
    EXPECT_EQ(bytes, document);
}

TEST(NamesFilePath, NamesTheThrottle)
{
    // An empty folder gives a bare file name, and the throttle number is written without padding.
    EXPECT_EQ(NamesFilePath("", 3), std::filesystem::path("TFZnames3.tnf"));
    EXPECT_EQ(NamesFilePath("", 0), std::filesystem::path("TFZnames0.tnf"));
    EXPECT_EQ(NamesFilePath("/tmp/bahn", 16), std::filesystem::path("/tmp/bahn/TFZnames16.tnf"));
}

TEST_F(NamesFileTest, OneNamePerRecord)
{
    RecordTable table = DefaultTable();
    // Only records 1 to 255 are written, so neither index 0 nor index 256 appears in the file.
    table[0].Name = "Zwischenablage"; // not part of the file
    table[1].Name = "Br\xFC"
                    "ckenlok mit langem Namen";
    table[2].Name = "";
    table[3].Name = "zwei\r\nZeilen";
    table[255].Name = "Ende";
    table[256].Name = "Arbeitskopie";
    const auto file = NamesFilePath(Dir(), 3);
    ASSERT_TRUE(WriteNamesFile(file, table));

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    std::string expected = "Br\xFC"
                           "ckenlok mit langem Namen\r\n\r\nzwei  Zeilen\r\n";
    for (int n = 4; n < 255; ++n)
        expected += "--------\r\n";
    expected += "Ende\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(SplitLines(bytes).size(), 255u);

    // As with the export, a missing folder fails the write.
    EXPECT_FALSE(WriteNamesFile(Dir() / "fehlt" / "TFZnames3.tnf", table));
}

} // namespace
} // namespace tvx
