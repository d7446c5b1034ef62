// The export table read back, as a spreadsheet program saves it after the
// user edited it: tab-separated (or ";"/","), Windows-1252, UTF-8 or UTF-16,
// with decimal commas or points, quoted cells, columns found by their head.
// Every value goes through the editor's limits; what had to be corrected or
// could not be read is said once, with its row and column.
#pragma once

#include "vehicle_record.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

enum class TableEncoding { Windows1252, Utf8, Utf16 };

// One thing the reader changed or could not read. Row is the spreadsheet's
// row (the head is row 1, record n row n + 1), 0 for the table as a whole;
// Column the cell's column as the spreadsheet names it ("C"), empty for a
// whole row. Text says what happened (Windows-1252).
struct TableNote {
    int Row = 0;
    std::string Column;
    std::string Text;
};

struct ExportTableRead {
    // Records 1..255 in order (index 0 is record 1).
    std::vector<VehicleRecord> Records;
    std::vector<TableNote> Notes;
    TableEncoding Encoding = TableEncoding::Windows1252;
};

// The table's bytes as records; never fails: what cannot be read becomes
// the default record's value and a note.
ExportTableRead ParseExportTable(const std::string& bytes);

// Reads the file (at most MaxTextFileBytes). False when it cannot be opened
// or read; read is then left as it was.
bool ReadExportTable(const std::filesystem::path& file, ExportTableRead& read);

// Whether a file chosen to open is an export table rather than a vehicle
// file: its first line is the table's head (two column names at least) or
// a row of ten cells or more. The name does not decide.
bool IsExportTableFile(const std::filesystem::path& file);

// The notes as lines "Zeile 5, Spalte C (Umax): ...", at most maxLines of
// them and then one line saying how many more there are.
std::string TableNotesText(const std::vector<TableNote>& notes, std::size_t maxLines);

} // namespace tvx
