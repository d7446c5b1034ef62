// The export table read back as a spreadsheet saves it: encodings,
// separators, quoting, columns found by their heads, and every value through
// the editor's limits with a note naming its row and column.
#include "export_table_reader.h"
#include "record_builder.h"
#include "test_dir.h"
#include "vehicle_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

// The notes quote cells in Windows-1252 quotation marks: 0x84 (written \204,
// since a hex escape would take the digits after it) and 0x93.
using ExportTableFileTest = testing::TempDirTest;

// Defaults everywhere except three records that test the reader: high bytes including 0x80 in
// record 1, trailing spaces in a name and a quote with a semicolon in a text in record 2, and a
// changed last record 255.
RecordTable SampleTable()
{
    RecordTable table {};
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
    FileRecord(table, 1) = Record("K\xF6"
                                  "f II")
                               .Mode(3)
                               .Volts(12.5f, 1.5f, 8.0f)
                               .Hertz(80, 100)
                               .Seconds(10, 240)
                               .Text("Rangierlok, gr\xFCn \x80")
                               .Build();
    // The two trailing spaces in the name must survive every form the table is read back from.
    FileRecord(table, 2) = Record("BR 218  ").Mode(2).Volts(16, 0, 6).Hertz(16, 16).Text("\"Zitat\"; a").Build();
    FileRecord(table, 255) = Record("Letzte").Seconds(3, 4).Build();
    return table;
}

std::vector<VehicleRecord> FileRecords(const RecordTable& table)
{
    // Records 1 to RecordCount, which the reader returns starting at index 0.
    return std::vector<VehicleRecord>(table.begin() + 1, table.begin() + 1 + RecordCount);
}

// Windows-1252 bytes as UTF-8, as a spreadsheet saves them.
std::string Utf8Of(const std::string& win1252)
{
    // Bytes below 0x80 are copied; 0x80 becomes the three-byte euro sign; any other high byte is
    // taken as the code point of the same value and split into two bytes, e.g. 0xFC gives 0xC3
    // (0xC0 | 3) and 0xBC (0x80 | 0x3C).
    std::string out;
    for (const char c : win1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (b == 0x80) {
            out += "\xE2\x82\xAC"; // the euro sign, the one high code used here
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::string Utf16LeOf(const std::string& win1252)
{
    // Starts with the little-endian byte-order mark; each byte becomes one 16-bit unit with the
    // low byte first, so 0x80 (0x20AC) is written as 0xAC, 0x20.
    std::string out = "\xFF\xFE";
    for (const char c : win1252) {
        const auto b = static_cast<unsigned char>(c);
        const unsigned code = b == 0x80 ? 0x20AC : b;
        out.push_back(static_cast<char>(code & 0xFF));
        out.push_back(static_cast<char>(code >> 8));
    }
    return out;
}

// The table as a spreadsheet writes "CSV": ";" between cells, every text
// quoted, numbers with a decimal point and no trailing zeros.
std::string AsCsv(const std::string& exported)
{
    std::string out;
    std::string cell;
    const auto flush = [&] {
        // A cell counts as a number only when it has digits, commas and minus signs alone and at
        // least one digit, so the default name of dashes stays a quoted text.
        const bool number = !cell.empty() && cell.find_first_not_of("0123456789,-") == std::string::npos
            && cell.find_first_of("0123456789") != std::string::npos;
        if (number) {
            std::string n = cell;
            const std::size_t comma = n.find(',');
            if (comma != std::string::npos)
                n = n.substr(comma + 1) == "0" ? n.substr(0, comma) : n.replace(comma, 1, ".");
            out += n;
        } else if (!cell.empty()) {
            std::string quoted = "\"";
            for (const char c : cell)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            out += quoted + "\"";
        }
        cell.clear();
    };
    for (std::size_t i = 0; i < exported.size(); ++i) {
        const char c = exported[i];
        if (c == '\t') {
            flush();
            out += ';';
        } else if (c == '\r') {
            flush();
            out += "\n";
            // Skips the LF, which the export always writes right after each CR.
            ++i; // LF
        } else {
            cell.push_back(c);
        }
    }
    return out;
}

TEST(ExportTableReader, ReadsTheExportBackInEveryFormASpreadsheetSavesIt)
{
    const RecordTable table = SampleTable();
    const std::string exported = FormatExportFile(table);
    struct Case {
        const char* what;
        std::string bytes;
        TableEncoding encoding;
    };
    // Each form must give the same records, with its encoding recognized from the bytes.
    const Case cases[] = {
        { "as exported", exported, TableEncoding::Windows1252 },
        { "UTF-8", Utf8Of(exported), TableEncoding::Utf8 },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + Utf8Of(exported), TableEncoding::Utf8 },
        { "UTF-16 with a byte-order mark", Utf16LeOf(exported), TableEncoding::Utf16 },
        { "CSV with quotes and decimal points", AsCsv(exported), TableEncoding::Windows1252 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportTableRead read = ParseExportTable(c.bytes);
        EXPECT_EQ(read.Encoding, c.encoding);
        EXPECT_EQ(read.Records, FileRecords(table));
        // None of these forms may produce any note.
        EXPECT_TRUE(read.Notes.empty()) << TableNotesText(read.Notes, 10);
    }
}

// A table of one record after the head, with the cells of that row.
std::string OneRowTable(const std::string& row)
{
    // The head is the export's own, so the columns sit in the export's order.
    return "Name\tMode\tUmax\tUmin\tUimp\tFrqA\tFrqB\tTbes\tTbre\tText\r\n" + row + "\r\n";
}

TEST(ExportTableReader, ValuesGoThroughTheEditorsLimitsWithANoteEach)
{
    struct Case {
        const char* row;
        VehicleRecord record;
        std::vector<std::string> notes; // without the table's "nur 1 Datensatz"
    };
    // Traces of the third row: Umax 20 is cut to 16; Umin 13 stays because it does not exceed the
    // new Umax; Uimp -1 becomes 0; FrqB 40 is raised to FrqA's 50; Tbes 300 is cut to 240 and Tbre
    // -3 raised to 0. The fifth row shows that a table cell must be wholly a number: "12,5 V" is
    // rejected and the default is taken. A mode may also be given by its name.
    const Case cases[] = {
        { "Lok\t1\t12,0\t0,0\t6,0\t50\t50\t0\t0\tText", Record("Lok").Text("Text").Build(), {} },
        { "Lok\tTVXspezial\t12\t0\t6\t50\t50\t0\t0\t", Record("Lok").Mode(3).Build(), {} },
        { "Lok\t1\t20\t13\t-1\t50\t40\t300\t-3\t", Record("Lok").Volts(16, 13, 0).Hertz(50, 50).Seconds(240, 0).Build(),
            {
                "Zeile 2, Spalte C (Umax): \20420\x93 wurde zu 16,0: Die Maximal-Spannung wurde korrigiert!",
                "Zeile 2, Spalte E (Uimp): \x84-1\x93 wurde zu 0,0: Die Impuls-Spannung wurde korrigiert!",
                "Zeile 2, Spalte G (FrqB): \20440\x93 wurde zu 50: Impuls-Frequenz B wurde korrigiert!",
                "Zeile 2, Spalte H (Tbes): \204300\x93 wurde zu 240: Die Beschleunigungs-Zeit wurde korrigiert!",
                "Zeile 2, Spalte I (Tbre): \x84-3\x93 wurde zu 0: Die Brems-Zeit wurde korrigiert!",
            } },
        { "Lok\t1\t10\t11\t6\t0\t50\t0\t0\t", Record("Lok").Volts(10, 10, 6).Build(),
            {
                "Zeile 2, Spalte D (Umin): \20411\x93 wurde zu 10,0: Die Anfahr-Spannung wurde korrigiert!",
                "Zeile 2, Spalte F (FrqA): \2040\x93 wurde zu 50", // the editor keeps the previous value silently
            } },
        { "Lokomotive 1\t7\tzw\xF6lf\t12,5 V\t\t50\t50\t0\t0\t", Record("Lokomoti").Build(),
            {
                "Zeile 2, Spalte A (Name): \x84Lokomotive 1\x93 auf 8 Zeichen gek\xFCrzt",
                "Zeile 2, Spalte B (Mode): \2047\x93 ist keine Betriebsart (1, 2, 3 oder ihr Name); 1 genommen",
                "Zeile 2, Spalte C (Umax): \x84zw\xF6lf\x93 ist keine Zahl; 12,0 genommen",
                "Zeile 2, Spalte D (Umin): \20412,5 V\x93 ist keine Zahl; 0,0 genommen",
                "Zeile 2, Spalte E (Uimp): leer; 6,0 genommen",
            } },
        { "Lok\t2\t1e1\t+1.5\t6\t60\t40\t0\t0\t", Record("Lok").Mode(2).Volts(10, 1.5f, 6).Hertz(60, 60).Build(),
            { "Zeile 2, Spalte G (FrqB): \20440\x93 wurde zu 60: Impuls-Frequenz B wurde korrigiert!" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ExportTableRead read = ParseExportTable(OneRowTable(c.row));
        EXPECT_EQ(read.Records.at(0), c.record);
        // With only one data row, every later record gets the defaults.
        EXPECT_EQ(read.Records.at(1), DefaultRecord());
        std::vector<std::string> notes;
        for (const TableNote& note : read.Notes) {
            // Row 0 notes concern the whole table, such as the record count, and are left out;
            // only notes on rows are compared.
            if (note.Row > 0)
                notes.push_back(TableNotesText({ note }, 1));
        }
        EXPECT_EQ(notes, c.notes);
    }
}

// Trace: a head in lower case still matches, the unknown column is skipped with a note, and the
// missing Text column gets defaults. The blank row in the middle counts as a record with defaults,
// while the blank rows at the end do not, so three records are read.
TEST(ExportTableReader, ColumnsAreFoundByTheirHeadsAndRowsCountAsRecords)
{
    // Columns moved, one left out, one added; a blank row in the middle and
    // blank rows at the end; only three records.
    const std::string bytes = "Umax\tBemerkung\tname\tMode\tUmin\tUimp\tFrqA\tFrqB\tTbes\tTbre\r\n"
                              "14,5\tneu\tV 200\t2\t1\t6\t60\t70\t5\t5\r\n"
                              "\t\t\t\t\r\n"
                              "12\t\tKlein\t1\t0\t6\t50\t50\t0\t0\r\n"
                              "\r\n\r\n";
    const ExportTableRead read = ParseExportTable(bytes);
    EXPECT_EQ(read.Records[0], Record("V 200").Mode(2).Volts(14.5f, 1, 6).Hertz(60, 70).Seconds(5, 5).Build());
    EXPECT_EQ(read.Records[1], DefaultRecord());
    EXPECT_EQ(read.Records[2], Record("Klein").Build());
    EXPECT_EQ(read.Records[3], DefaultRecord());
    EXPECT_EQ(TableNotesText(read.Notes, 10),
        "nur 3 Datens\xE4tze: die Datens\xE4tze 4 bis 255 erhalten die Standardwerte\n"
        "Zeile 1: Spalte \x84Text\x93 fehlt: alle Datens\xE4tze erhalten dort den Standardwert\n"
        "Zeile 1, Spalte B: unbekannte Spalte \204Bemerkung\x93, nicht gelesen\n"
        "Zeile 3: leere Zeile: der Datensatz erh\xE4lt die Standardwerte");

    // No head: the export's order, from the first row on; more than 255
    // rows: the rest is not read.
    std::string headless;
    // 257 rows with no head: the first row is read as a record, and rows 256 and 257 are dropped
    // with a note.
    for (int n = 1; n <= 257; ++n)
        headless += "Lok" + std::to_string(n) + "\t1\t12\t0\t6\t50\t50\t0\t0\t\n";
    const ExportTableRead long_ = ParseExportTable(headless);
    EXPECT_EQ(long_.Records[0], Record("Lok1").Build());
    EXPECT_EQ(long_.Records[254], Record("Lok255").Build());
    EXPECT_EQ(TableNotesText(long_.Notes, 10),
        "Zeile 1: Die erste Zeile ist keine Kopfzeile (Name, Mode, Umax, ...): die Spalten wurden in der "
        "Reihenfolge des Exports gelesen\n"
        "Zeile 256: mehr als 255 Datens\xE4tze: ab hier nicht gelesen");
}

// Semicolons are recognized as the separator. A doubled quote inside a quoted cell reads as one
// quote and a line break inside it as a space. A quote that never closes stays part of the cell
// instead of taking in the rest of the line. The euro sign maps to 0x80, while the two characters
// that have no Windows-1252 code each become "?".
TEST(ExportTableReader, QuotesLineBreaksAndCharactersWindows1252Lacks)
{
    // A cell with a line break (quoted, as a spreadsheet writes it), a quote
    // that opens but never closes, and letters Windows-1252 has no code for.
    const std::string bytes = "Name;Mode;Umax;Umin;Uimp;FrqA;FrqB;Tbes;Tbre;Text\n"
                              "\"Lok \"\"A\"\"\";1;12;0;6;50;50;0;0;\"zwei\nZeilen\"\n"
                              "\"Adler;1;12;0;6;50;50;0;0;\xE2\x82\xAC \xCE\xA9\xE2\x88\x9E\n";
    const ExportTableRead read = ParseExportTable(bytes);
    EXPECT_EQ(read.Encoding, TableEncoding::Utf8);
    EXPECT_EQ(read.Records[0], Record("Lok \"A\"").Text("zwei Zeilen").Build());
    EXPECT_EQ(read.Records[1], Record("\"Adler").Text("\x80 ??").Build());
    // The first of the two notes is not checked here; only the note on replaced characters is.
    ASSERT_EQ(read.Notes.size(), 2u);
    EXPECT_EQ(
        TableNotesText({ read.Notes[1] }, 1), "Zeile 3: 2 Zeichen gibt es in Windows-1252 nicht: durch ? ersetzt");
}

TEST(ExportTableReader, TheListStopsAfterItsLines)
{
    // With a limit of two, the first two notes are listed and the remaining three are summed up in
    // one line.
    const std::vector<TableNote> notes(5, TableNote { 2, "C (Umax)", "x" });
    EXPECT_EQ(TableNotesText(notes, 2), "Zeile 2, Spalte C (Umax): x\nZeile 2, Spalte C (Umax): x\n... und 3 weitere");
}

// Whether a file is a table depends on what it holds, not on its extension: .dat and .csv tables
// are accepted, while a vehicle file named .txt, an empty file and a missing file are not.
TEST_F(ExportTableFileTest, WhatAFileHoldsMakesItATableAndUnreadableOnesChangeNothing)
{
    const RecordTable table = SampleTable();
    const std::string exported = FormatExportFile(table);
    Spit(Dir() / "Tabelle.dat", exported);
    Spit(Dir() / "Ohne Kopf.csv", exported.substr(exported.find('\n') + 1));
    Spit(Dir() / "Liste.txt", FormatVehicleFile(table)); // a vehicle file may be named so
    Spit(Dir() / "Leer.txt", "");
    EXPECT_TRUE(IsExportTableFile(Dir() / "Tabelle.dat"));
    EXPECT_TRUE(IsExportTableFile(Dir() / "Ohne Kopf.csv"));
    EXPECT_FALSE(IsExportTableFile(Dir() / "Liste.txt"));
    EXPECT_FALSE(IsExportTableFile(Dir() / "Leer.txt"));
    EXPECT_FALSE(IsExportTableFile(Dir() / "fehlt.txt"));

    ExportTableRead read;
    ASSERT_TRUE(ReadExportTable(Dir() / "Tabelle.dat", read));
    EXPECT_EQ(read.Records, FileRecords(table));
    // Failed reads must not touch the output: the note put there beforehand survives both the
    // missing file and the folder.
    ExportTableRead untouched;
    untouched.Notes.push_back({ 1, "", "vorher" });
    EXPECT_FALSE(ReadExportTable(Dir() / "fehlt.txt", untouched));
    EXPECT_FALSE(ReadExportTable(Dir(), untouched)) << "a folder";
    EXPECT_EQ(untouched.Notes.size(), 1u);
}

} // namespace
} // namespace tvx
