#include "export_table_reader.h"

#include "code_page.h"
#include "core_texts.h"
#include "model_tables.h"
#include "number_text.h"
#include "text_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <optional>

namespace tvx {

namespace {

// ---- text: whatever the spreadsheet saved, as Windows-1252

struct DecodedText {
    std::string Text; // Windows-1252
    TableEncoding Encoding = TableEncoding::Windows1252;
    std::vector<std::size_t> Replaced; // offsets in Text of characters that have no code
};

void AppendCodePoint(char32_t code, DecodedText& out)
{
    const std::optional<char> byte = UnicodeToWin1252(code);
    if (!byte)
        out.Replaced.push_back(out.Text.size());
    out.Text.push_back(byte.value_or('?'));
}

// The code points of valid UTF-8, or false (overlong forms, surrogates and
// codes past U+10FFFF are not UTF-8).
bool DecodeUtf8(const std::string& bytes, std::size_t start, std::vector<char32_t>& codes)
{
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = start; i < bytes.size();) {
        const unsigned char lead = byteAt(i);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            codes.push_back(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = byteAt(i + k);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        codes.push_back(code);
        i += length;
    }
    return true;
}

std::vector<char32_t> DecodeUtf16(const std::string& bytes, bool bigEndian)
{
    std::vector<char32_t> codes;
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        codes.push_back(unit); // a lone surrogate has no code and becomes "?"
    }
    return codes;
}

bool StartsWith(const std::string& bytes, const char* prefix)
{
    return bytes.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A byte-order mark decides; without one, text that is valid UTF-8 and not
// plain ASCII is UTF-8 (Windows-1252 umlauts are never valid UTF-8 in names
// and texts), everything else Windows-1252 as the export wrote it.
DecodedText DecodeTable(const std::string& bytes)
{
    DecodedText out;
    std::vector<char32_t> codes;
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        out.Encoding = TableEncoding::Utf16;
        codes = DecodeUtf16(bytes, bytes[0] == '\xFE');
    } else {
        const bool bom = StartsWith(bytes, "\xEF\xBB\xBF");
        const bool ascii
            = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii || !DecodeUtf8(bytes, bom ? 3 : 0, codes)) {
            out.Text = bom ? bytes.substr(3) : bytes;
            return out;
        }
        out.Encoding = TableEncoding::Utf8;
    }
    out.Text.reserve(codes.size());
    for (const char32_t code : codes)
        AppendCodePoint(code, out);
    return out;
}

// ---- cells: rows of fields, as a spreadsheet writes them

struct Row {
    int Number = 0; // the spreadsheet's row
    std::vector<std::string> Cells;
    std::size_t Begin = 0; // offsets in the text
    std::size_t End = 0;
};

// The separator the head uses: a TAB as the export writes, else what a
// spreadsheet saving "CSV" writes.
char SeparatorOf(const std::string& text)
{
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const std::string head = text.substr(0, lineEnd);
    for (const char candidate : { '\t', ';', ',' }) {
        if (head.find(candidate) != std::string::npos)
            return candidate;
    }
    return '\t';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// A cell from pos: a quoted cell ("..." with "" for a quote, line breaks
// inside become blanks) when it starts with a quote that closes at the
// cell's end; otherwise the text up to the separator or the line's end.
std::string ReadCell(const std::string& text, std::size_t& pos, char separator)
{
    const std::size_t size = text.size();
    if (pos < size && text[pos] == '"') {
        std::string value;
        std::size_t i = pos + 1;
        bool closed = false;
        while (i < size) {
            if (text[i] == '"') {
                if (i + 1 < size && text[i + 1] == '"') {
                    value.push_back('"');
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            value.push_back(text[i++]);
        }
        // Quoted only when the quote closes right before the cell's end: the
        // export writes texts as they are, and one may begin with a quote.
        if (closed && (i == size || text[i] == separator || IsLineEnd(text[i]))) {
            pos = i;
            return OneLine(value);
        }
    }
    const std::size_t begin = pos;
    while (pos < size && text[pos] != separator && !IsLineEnd(text[pos]))
        ++pos;
    return text.substr(begin, pos - begin);
}

std::vector<Row> ReadRows(const std::string& text, char separator)
{
    std::vector<Row> rows;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        Row row;
        row.Number = static_cast<int>(rows.size()) + 1;
        row.Begin = pos;
        for (;;) {
            row.Cells.push_back(ReadCell(text, pos, separator));
            if (pos < size && text[pos] == separator) {
                ++pos;
                continue;
            }
            break;
        }
        row.End = pos;
        // CR LF, a lone CR or a lone LF ends the row.
        if (pos < size && text[pos] == '\r')
            ++pos;
        if (pos < size && text[pos] == '\n')
            ++pos;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsBlankRow(const Row& row)
{
    return std::all_of(row.Cells.begin(), row.Cells.end(), [](const std::string& c) { return Trimmed(c).empty(); });
}

// "A".."Z", "AA".. for column index 0, 1, ...
std::string ColumnLetters(std::size_t index)
{
    std::string letters;
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

// ---- values: the editor's limits, and what could not be read

constexpr std::size_t NameColumn = 0;
constexpr std::size_t ModeColumn = 1;
constexpr std::size_t TextColumn = 9;
constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);

// The seven numbers in the columns' order, with the decimals the export
// writes them with.
struct NumberColumnOf {
    std::size_t Column;
    std::string EditTexts::*Text;
    float VehicleRecord::*Field;
    int Decimals;
};
const NumberColumnOf NumberColumns[] = {
    { 2, &EditTexts::Umax, &VehicleRecord::Umax, 1 },
    { 3, &EditTexts::Umin, &VehicleRecord::Umin, 1 },
    { 4, &EditTexts::Uimp, &VehicleRecord::Uimp, 1 },
    { 5, &EditTexts::FrqA, &VehicleRecord::FrqA, 0 },
    { 6, &EditTexts::FrqB, &VehicleRecord::FrqB, 0 },
    { 7, &EditTexts::Tbes, &VehicleRecord::Tbes, 0 },
    { 8, &EditTexts::Tbre, &VehicleRecord::Tbre, 0 },
};

// The whole cell is one number: sign, digits with one "." or "," and an
// exponent, nothing else (a unit or a second number is not read as 0).
bool IsNumberText(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t size = text.size();
    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < size; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if ((text[i] == '.' || text[i] == ',') && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < size && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == expStart)
            return false;
    }
    return i == size;
}

// A value as the table shows it: decimal comma, the export's decimals.
std::string Shown(float value, int decimals)
{
    std::string text = FormatFixed(static_cast<double>(value), decimals);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

class TableReader {
public:
    explicit TableReader(ExportTableRead& out)
        : out_(out)
    {
    }

    void Read(const std::string& bytes)
    {
        const DecodedText decoded = DecodeTable(bytes);
        out_.Encoding = decoded.Encoding;
        out_.Records.assign(RecordCount, DefaultRecord());
        std::vector<Row> rows = ReadRows(decoded.Text, SeparatorOf(decoded.Text));
        while (!rows.empty() && IsBlankRow(rows.back()))
            rows.pop_back();
        NoteReplaced(decoded, rows);
        std::size_t first = 0;
        if (!rows.empty() && ReadHead(rows.front()))
            first = 1;
        else
            Note(rows.empty() ? 0 : 1, NoColumn, TableNoHeadText);
        const std::size_t available = rows.size() - std::min(rows.size(), first);
        for (std::size_t r = first; r < rows.size(); ++r) {
            const std::size_t index = r - first;
            if (index >= static_cast<std::size_t>(RecordCount)) {
                Note(rows[r].Number, NoColumn, TableTooLongText);
                break;
            }
            ReadRecord(rows[r], out_.Records[index]);
        }
        if (available < static_cast<std::size_t>(RecordCount))
            Note(0, NoColumn, TableShortText(static_cast<int>(available)));
        std::stable_sort(
            out_.Notes.begin(), out_.Notes.end(), [](const TableNote& a, const TableNote& b) { return a.Row < b.Row; });
    }

private:
    // Finds the columns by their heads; false when the first row names fewer
    // than two of them (then the export's order holds and the row is a record).
    bool ReadHead(const Row& head)
    {
        std::array<std::size_t, RecordColumns.size()> found;
        found.fill(NoColumn);
        std::vector<std::size_t> unknown;
        int known = 0;
        for (std::size_t c = 0; c < head.Cells.size(); ++c) {
            const std::string name = Lower(Trimmed(head.Cells[c]));
            bool matched = false;
            for (std::size_t k = 0; k < RecordColumns.size(); ++k) {
                if (name == Lower(RecordColumns[k]) && found[k] == NoColumn) {
                    found[k] = c;
                    matched = true;
                    ++known;
                    break;
                }
            }
            if (!matched && !name.empty())
                unknown.push_back(c);
        }
        if (known < 2)
            return false;
        columns_ = found;
        for (std::size_t k = 0; k < RecordColumns.size(); ++k) {
            if (found[k] == NoColumn)
                Note(head.Number, NoColumn, TableMissingColumnText(RecordColumns[k]));
        }
        for (const std::size_t c : unknown)
            NoteAt(head.Number, c, "", TableUnknownColumnText(Trimmed(head.Cells[c])));
        return true;
    }

    void ReadRecord(const Row& row, VehicleRecord& record)
    {
        row_ = &row;
        if (IsBlankRow(row)) {
            Note(row.Number, NoColumn, TableEmptyRowText);
            return;
        }
        const VehicleRecord defaults = DefaultRecord();
        EditTexts texts;
        texts.Name = Has(NameColumn) ? Cell(NameColumn) : defaults.Name;
        if (texts.Name.size() > 8)
            Note(row.Number, NameColumn, TableNameCutText(texts.Name));
        record.Mode = ReadMode();
        std::array<float, std::size(NumberColumns)> typed {};
        for (std::size_t i = 0; i < std::size(NumberColumns); ++i) {
            const NumberColumnOf& column = NumberColumns[i];
            std::string text = Trimmed(Cell(column.Column));
            const std::string taken = Shown(defaults.*column.Field, column.Decimals);
            if (Has(column.Column) && !IsNumberText(text)) {
                Note(row.Number, column.Column,
                    text.empty() ? TableEmptyCellText(taken) : TableNotANumberText(text, taken));
                text.clear();
            }
            if (text.empty())
                text = FormatFixed(static_cast<double>(defaults.*column.Field), column.Decimals);
            texts.*column.Text = text;
            typed[i] = ParseTypedNumber(text);
        }
        texts.Text = Has(TextColumn) ? Cell(TextColumn) : std::string();

        // The editor's working copy starts as the default record, so an
        // empty or zero frequency keeps the default's, as it would there.
        std::array<std::string, RecordColumns.size()> messages;
        ApplyEditLimitsByColumn(texts, record, [&messages](const char* column, const std::string& message) {
            for (std::size_t k = 0; k < RecordColumns.size(); ++k) {
                if (std::string(RecordColumns[k]) == column)
                    messages[k] = message;
            }
        });
        for (std::size_t i = 0; i < std::size(NumberColumns); ++i) {
            const NumberColumnOf& column = NumberColumns[i];
            if (record.*column.Field != typed[i])
                Note(row.Number, column.Column,
                    TableCorrectedText(Trimmed(Cell(column.Column)), Shown(record.*column.Field, column.Decimals),
                        messages[column.Column]));
        }
    }

    int ReadMode()
    {
        if (!Has(ModeColumn))
            return 1;
        const std::string text = Trimmed(Cell(ModeColumn));
        for (int mode = 1; mode <= 3; ++mode) {
            if (Lower(text) == Lower(VoltageModeNames(mode)))
                return mode;
        }
        const float value = ParseTypedNumber(text);
        if (IsNumberText(text) && (value == 1.0f || value == 2.0f || value == 3.0f))
            return static_cast<int>(value);
        Note(row_->Number, ModeColumn, text.empty() ? TableEmptyCellText("1") : TableNoModeText(text));
        return 1;
    }

    bool Has(std::size_t column) const { return columns_[column] != NoColumn; }

    // The cell of a record column in the current row; "" past the row's end.
    std::string Cell(std::size_t column) const
    {
        const std::size_t at = columns_[column];
        return at < row_->Cells.size() ? row_->Cells[at] : std::string();
    }

    // A note on a record column (by its place in the file), or on the whole
    // row with NoColumn.
    void Note(int row, std::size_t column, const std::string& text)
    {
        if (column == NoColumn || columns_[column] == NoColumn) {
            NoteAt(row, NoColumn, "", text);
            return;
        }
        NoteAt(row, columns_[column], RecordColumns[column], text);
    }

    void NoteAt(int row, std::size_t place, const std::string& head, const std::string& text)
    {
        TableNote note;
        note.Row = row;
        if (place != NoColumn)
            note.Column = ColumnLetters(place) + (head.empty() ? "" : " (" + head + ")");
        note.Text = text;
        out_.Notes.push_back(std::move(note));
    }

    // Characters the code page lacks, counted per row.
    void NoteReplaced(const DecodedText& decoded, const std::vector<Row>& rows)
    {
        std::size_t next = 0;
        for (const Row& row : rows) {
            int count = 0;
            while (next < decoded.Replaced.size() && decoded.Replaced[next] < row.End) {
                if (decoded.Replaced[next] >= row.Begin)
                    ++count;
                ++next;
            }
            if (count > 0)
                NoteAt(row.Number, NoColumn, "", TableReplacedCharsText(count));
        }
    }

    ExportTableRead& out_;
    // Where each record column stands in the file; the export's order
    // until a head says otherwise.
    std::array<std::size_t, RecordColumns.size()> columns_ = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    const Row* row_ = nullptr;
};

} // namespace

ExportTableRead ParseExportTable(const std::string& bytes)
{
    ExportTableRead read;
    TableReader(read).Read(bytes);
    return read;
}

bool ReadExportTable(const std::filesystem::path& file, ExportTableRead& read)
{
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
        return false;
    read = ParseExportTable(bytes);
    return true;
}

bool IsExportTableFile(const std::filesystem::path& file)
{
    // By what the file holds, not its name: a vehicle file may be named
    // "*.txt", and a spreadsheet names the table as it likes. A vehicle
    // file starts with one name; the table with its head, or with a record
    // of ten cells when the head was deleted.
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, 1) || lines.empty())
        return false;
    const DecodedText first = DecodeTable(lines.front());
    const std::vector<Row> rows = ReadRows(first.Text, SeparatorOf(first.Text));
    if (rows.empty())
        return false;
    const std::vector<std::string>& cells = rows.front().Cells;
    const auto heads = std::count_if(cells.begin(), cells.end(), [](const std::string& cell) {
        return std::any_of(RecordColumns.begin(), RecordColumns.end(),
            [&cell](const char* column) { return Lower(Trimmed(cell)) == Lower(column); });
    });
    return heads >= 2 || cells.size() >= RecordColumns.size();
}

std::string TableNotesText(const std::vector<TableNote>& notes, std::size_t maxLines)
{
    std::string text;
    const std::size_t shown = std::min(notes.size(), maxLines);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += '\n';
        text += TableNoteLine(notes[i].Row, notes[i].Column, notes[i].Text);
    }
    if (notes.size() > shown)
        text += '\n' + TableMoreNotesText(notes.size() - shown);
    return text;
}

} // namespace tvx
