/*
 * Reads and writes the vehicle file: 255 records of nine lines each, then an optional block of 255
 * free texts, joined with CR LF. Reading takes lines from disk (at most 2550) or from bytes, and
 * ParseVehicleLines fills 255 consecutive table slots from firstIndex on; FitsTable is checked
 * before any slot is touched. Writing always takes records 1..255 and hands the finished bytes to
 * WriteFileAtomically. The export table and the names file are built from the same records in
 * other layouts: a TAB-separated table with decimal commas, and the names alone.
 */
#include "vehicle_files.h"

#include "number_text.h"
#include "text_file.h"

#include <cmath>
#include <system_error>
#include <vector>

namespace tvx {

namespace {

constexpr std::size_t LinesPerRecord = 9;
// 9 x 255 = 2295 lines of numbers; the free texts add 255 more, 2550 in all.
constexpr std::size_t RecordLines = LinesPerRecord * RecordCount;

bool FitsTable(int firstIndex)
{
    // The table holds 557 records: firstIndex 1 fills 1..255 and 301 fills 301..555, while 303
    // would need index 557 and is refused.
    return firstIndex >= 0 && firstIndex + RecordCount <= RecordTableSize;
}

// The export's fields are TAB-separated; a TAB inside a text would move the
// following columns of that row.
std::string OneField(const std::string& text)
{
    std::string out = OneLine(text);
    for (char& c : out) {
        if (c == '\t')
            c = ' ';
    }
    return out;
}

int RoundMode(float value)
{
    // Mode is stored as a number line, so both 2.6 and 2.5 read as mode 3; values past the int
    // range are clamped to its ends instead of being converted.
    const double rounded = std::round(static_cast<double>(value)); // halves away from zero
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(rounded);
}

std::string DecimalComma(float value)
{
    // Only the export uses the comma: 12.5 becomes "12,5" there, while the vehicle file keeps
    // "12.5".
    std::string text = FormatFixed(static_cast<double>(value), 1);
    for (char& c : text) {
        if (c == '.')
            c = ',';
    }
    return text;
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    // equivalent succeeds only when both paths exist; an export file not yet written falls through
    // to weakly_canonical, which resolves the existing part of each path, and if that fails too
    // the paths are compared as written, with "." and ".." parts removed.
    if (std::filesystem::equivalent(a, b, ec) && !ec)
        return true;
    std::error_code ecA;
    std::error_code ecB;
    const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, ecA);
    const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, ecB);
    if (!ecA && !ecB)
        return canonicalA == canonicalB;
    return a.lexically_normal() == b.lexically_normal();
}

void ParseVehicleLines(const std::vector<std::string>& lines, RecordTable& table, int firstIndex)
{
    if (!FitsTable(firstIndex))
        return;
    for (std::size_t n = 0; n < static_cast<std::size_t>(RecordCount); ++n) {
        VehicleRecord& record = table[static_cast<std::size_t>(firstIndex) + n];
        const std::size_t base = n * LinesPerRecord;
        record.Name = LineAt(lines, base);
        record.Mode = RoundMode(ParseNumber(LineAt(lines, base + 1)));
        record.Umax = ParseNumber(LineAt(lines, base + 2));
        record.Umin = ParseNumber(LineAt(lines, base + 3));
        record.Uimp = ParseNumber(LineAt(lines, base + 4));
        record.FrqA = ParseNumber(LineAt(lines, base + 5));
        record.FrqB = ParseNumber(LineAt(lines, base + 6));
        record.Tbes = ParseNumber(LineAt(lines, base + 7));
        record.Tbre = ParseNumber(LineAt(lines, base + 8));
    }
    // The text block is optional: a file that ends with the records has none.
    const bool hasTexts = lines.size() > RecordLines;
    for (std::size_t n = 0; n < static_cast<std::size_t>(RecordCount); ++n) {
        VehicleRecord& record = table[static_cast<std::size_t>(firstIndex) + n];
        record.Text = hasTexts ? LineAt(lines, RecordLines + n) : std::string();
    }
}

} // namespace

void ParseVehicleFile(const std::string& bytes, RecordTable& table, int firstIndex)
{
    ParseVehicleLines(SplitLines(bytes), table, firstIndex);
}

bool ReadVehicleFile(const std::filesystem::path& file, RecordTable& table, int firstIndex)
{
    // Checked here as well so that a bad index returns false before the file is opened.
    if (!FitsTable(firstIndex))
        return false;
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, RecordLines + RecordCount))
        return false;
    ParseVehicleLines(lines, table, firstIndex);
    return true;
}

std::string FormatVehicleFile(const RecordTable& table)
{
    std::vector<std::string> lines;
    lines.reserve(RecordLines + RecordCount);
    // Voltages keep one decimal and frequencies and times none, so 12.34 V is written as "12.3"
    // and reads back as 12.3.
    for (int n = FirstFileRecord; n < FirstFileRecord + RecordCount; ++n) {
        const VehicleRecord& record = FileRecord(table, n);
        lines.push_back(OneLine(record.Name));
        lines.push_back(std::to_string(record.Mode));
        lines.push_back(FormatFixed(static_cast<double>(record.Umax), 1));
        lines.push_back(FormatFixed(static_cast<double>(record.Umin), 1));
        lines.push_back(FormatFixed(static_cast<double>(record.Uimp), 1));
        lines.push_back(FormatFixed(static_cast<double>(record.FrqA), 0));
        lines.push_back(FormatFixed(static_cast<double>(record.FrqB), 0));
        lines.push_back(FormatFixed(static_cast<double>(record.Tbes), 0));
        lines.push_back(FormatFixed(static_cast<double>(record.Tbre), 0));
    }
    // The text block is always written, so a file saved here always has 2550 lines.
    for (int n = FirstFileRecord; n < FirstFileRecord + RecordCount; ++n)
        lines.push_back(OneLine(FileRecord(table, n).Text));
    return JoinCrLf(lines);
}

bool WriteVehicleFile(const std::filesystem::path& file, const RecordTable& table)
{
    return WriteFileAtomically(file, FormatVehicleFile(table));
}

std::filesystem::path ExportPath(const std::filesystem::path& vehicleFile)
{
    std::filesystem::path exportFile = vehicleFile;
    // "lok.tfz" becomes "lok.txt"; a vehicle file already named "*.txt" maps to itself, which
    // WriteExportFile refuses.
    exportFile.replace_extension(".txt");
    return exportFile;
}

std::string FormatExportFile(const RecordTable& table)
{
    std::vector<std::string> lines;
    lines.reserve(RecordCount + 1);
    std::string head;
    for (const char* column : RecordColumns)
        head += (head.empty() ? "" : "\t") + std::string(column);
    lines.push_back(head);
    for (int n = FirstFileRecord; n < FirstFileRecord + RecordCount; ++n) {
        const VehicleRecord& record = FileRecord(table, n);
        std::string line = OneField(record.Name);
        line += '\t' + std::to_string(record.Mode);
        line += '\t' + DecimalComma(record.Umax);
        line += '\t' + DecimalComma(record.Umin);
        line += '\t' + DecimalComma(record.Uimp);
        line += '\t' + FormatFixed(static_cast<double>(record.FrqA), 0);
        line += '\t' + FormatFixed(static_cast<double>(record.FrqB), 0);
        line += '\t' + FormatFixed(static_cast<double>(record.Tbes), 0);
        line += '\t' + FormatFixed(static_cast<double>(record.Tbre), 0);
        line += '\t' + OneField(record.Text);
        lines.push_back(std::move(line));
    }
    return JoinCrLf(lines);
}

bool WriteExportFile(
    const std::filesystem::path& exportFile, const std::filesystem::path& vehicleFile, const RecordTable& table)
{
    // A vehicle file named "*.txt" is its own export path: never replace the
    // document with its table.
    if (IsSameFile(exportFile, vehicleFile))
        return false;
    return WriteFileAtomically(exportFile, FormatExportFile(table));
}

std::filesystem::path NamesFilePath(const std::filesystem::path& dir, int throttleIndex)
{
    // Throttle index 2 gives "TFZnames2.tnf" in dir.
    return dir / ("TFZnames" + std::to_string(throttleIndex) + ".tnf");
}

bool WriteNamesFile(const std::filesystem::path& file, const RecordTable& table)
{
    std::vector<std::string> lines;
    lines.reserve(RecordCount);
    // One name per line for records 1..255, and nothing else of the records.
    for (int n = FirstFileRecord; n < FirstFileRecord + RecordCount; ++n)
        lines.push_back(OneLine(FileRecord(table, n).Name));
    return WriteFileAtomically(file, JoinCrLf(lines));
}

} // namespace tvx
