// The export is meant for spreadsheet programs: open it in LibreOffice
// (headless) as a German user would and check what the sheet holds.
#include "export_table_reader.h"
#include "record_builder.h"
#include "test_dir.h"
#include "text_file.h"
#include "vehicle_files.h"

#include <cstdlib>

using tvx::testing::TempDirTest;

namespace tvx {
namespace {

bool HaveLibreOffice()
{
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

class ExportSpreadsheetTest : public TempDirTest {
protected:
    // LibreOffice Calc reads the file as a German user opens the export
    // (tab separated, Windows-1252, German numbers) and saves it again as
    // text with the given filter options; the result lands in out/.
    bool ThroughCalc(const std::string& file, const std::string& saveOptions, const std::string& extension)
    {
        const std::string command = "cd '" + Dir().string() + "' && HOME='" + Dir().string()
            + "' timeout 180 soffice --headless --infilter='Text - txt - csv (StarCalc):9,34,1,1,,1031' "
              "--convert-to '"
            + extension + ":Text - txt - csv (StarCalc):" + saveOptions + "' --outdir out '" + file
            + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(ExportSpreadsheetTest, LibreOfficeReadsRowsColumnsNumbersAndUmlauts)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    RecordTable table;
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
    table[2].Name = "K\xF6"
                    "f II";
    table[2].Mode = 3;
    table[2].Umax = 12.5f;
    table[2].FrqA = 120.0f;
    table[2].Text = "Rangierlok, gr\xFC"
                    "n";
    const auto exportFile = Dir() / "Loks.txt";
    ASSERT_TRUE(WriteExportFile(exportFile, Dir() / "Loks.tfz", table));

    // Tab separated, Windows-1252 (charset 1), German number format (1031);
    // written back as UTF-8 (76) with ";" so the test can read the cells.
    ASSERT_TRUE(ThroughCalc("Loks.txt", "59,34,76,1", "csv"));
    std::vector<std::string> rows;
    ASSERT_TRUE(ReadTextLines(Dir() / "out" / "Loks.csv", rows, 1000));
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(rows[0], "\"Name\";\"Mode\";\"Umax\";\"Umin\";\"Uimp\";\"FrqA\";\"FrqB\";\"Tbes\";\"Tbre\";\"Text\"");
    // Numbers arrive as numbers (unquoted; "12,5" was read as 12.5), the
    // umlauts as the same letters.
    EXPECT_EQ(rows[1], "\"--------\";1;12;0;6;50;50;0;0;");
    EXPECT_EQ(rows[2],
        "\"K\xC3\xB6"
        "f II\";3;12.5;0;6;120;50;0;0;\"Rangierlok, gr\xC3\xBC"
        "n\"");
}

// The round trip a user makes: export, change cells in Calc, save as text,
// open the table in Trelvo. Calc saves numbers without trailing zeros, quotes
// texts, and writes Windows-1252 or UTF-8 as chosen; all of it reads back.
TEST_F(ExportSpreadsheetTest, ATableEditedInLibreOfficeReadsBackWithItsChanges)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    RecordTable table;
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
    FileRecord(table, 1) = Record("K\xF6"
                                  "f II")
                               .Mode(3)
                               .Volts(12.5f, 1.5f, 8.0f)
                               .Hertz(80, 100)
                               .Seconds(10, 240)
                               .Text("Rangierlok, gr\xFCn; \"alt\"")
                               .Build();
    FileRecord(table, 2) = Record("BR 218").Mode(2).Volts(16, 0, 6).Hertz(16, 16).Build();
    FileRecord(table, 255) = Record("Letzte").Seconds(3, 4).Build();
    ASSERT_TRUE(WriteExportFile(Dir() / "Loks.txt", Dir() / "Loks.tfz", table));

    // What the user types into the sheet: a new name, 13,5 V, and a
    // frequency beyond the editor's limit.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(Dir() / "Loks.txt", bytes));
    const auto replace = [&bytes](const std::string& from, const std::string& to) {
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    replace("BR 218\t2\t16,0\t", "E 94\t2\t13,5\t");
    replace("Letzte\t1\t12,0\t0,0\t6,0\t50\t", "Letzte\t1\t12,0\t0,0\t6,0\t150\t");
    Spit(Dir() / "Loks.txt", bytes);
    FileRecord(table, 2) = Record("E 94").Mode(2).Volts(13.5f, 0, 6).Hertz(16, 16).Build();
    FileRecord(table, 255) = Record("Letzte").Hertz(100, 100).Seconds(3, 4).Build();
    const std::vector<VehicleRecord> expected(table.begin() + 1, table.begin() + 1 + RecordCount);

    struct Saved {
        const char* what;
        const char* options; // separator, quote, character set, first line
        const char* extension;
        TableEncoding encoding;
    };
    const Saved saves[] = {
        { "tab separated, UTF-8", "9,34,76,1", "txt", TableEncoding::Utf8 },
        { "semicolons, Windows-1252", "59,34,1,1", "csv", TableEncoding::Windows1252 },
    };
    for (const Saved& save : saves) {
        SCOPED_TRACE(save.what);
        std::filesystem::remove_all(Dir() / "out");
        ASSERT_TRUE(ThroughCalc("Loks.txt", save.options, save.extension));
        const auto saved = Dir() / "out" / (std::string("Loks.") + save.extension);
        ASSERT_TRUE(IsExportTableFile(saved));
        ExportTableRead read;
        ASSERT_TRUE(ReadExportTable(saved, read));
        EXPECT_EQ(read.Encoding, save.encoding);
        EXPECT_EQ(read.Records, expected);
        EXPECT_EQ(TableNotesText(read.Notes, 10),
            "Zeile 256, Spalte F (FrqA): \x84"
            "150\x93 wurde zu 100: Impuls-Frequenz A wurde korrigiert!\n"
            "Zeile 256, Spalte G (FrqB): \x84"
            "50\x93 wurde zu 100: Impuls-Frequenz B wurde korrigiert!");
    }
}

} // namespace
} // namespace tvx
