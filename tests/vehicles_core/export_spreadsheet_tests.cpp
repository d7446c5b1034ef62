// The export is meant for spreadsheet programs: open it in LibreOffice
// (headless) as a German user would and check what the sheet holds.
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

class ExportSpreadsheetTest : public TempDirTest { };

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
    const std::string command = "cd '" + Dir().string() + "' && HOME='" + Dir().string()
        + "' timeout 180 soffice --headless --infilter='Text - txt - csv (StarCalc):9,34,1,1,,1031' "
          "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir out Loks.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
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

} // namespace
} // namespace tvx
