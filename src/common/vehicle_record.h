// The vehicle record and the record table both programs work on.
#pragma once

#include <array>
#include <string>

namespace tvx {

struct VehicleRecord {
    std::string Name; // Windows-1252
    int Mode = 0; // 1..3 when valid
    float Umax = 0.0f;
    float Umin = 0.0f;
    float Uimp = 0.0f;
    float FrqA = 0.0f;
    float FrqB = 0.0f;
    float Tbes = 0.0f;
    float Tbre = 0.0f;
    std::string Text; // stays on the PC, never sent to a throttle

    bool operator==(const VehicleRecord& other) const
    {
        return Name == other.Name && Mode == other.Mode && Umax == other.Umax && Umin == other.Umin
            && Uimp == other.Uimp && FrqA == other.FrqA && FrqB == other.FrqB && Tbes == other.Tbes
            && Tbre == other.Tbre && Text == other.Text;
    }
    bool operator!=(const VehicleRecord& other) const { return !(*this == other); }
};

constexpr int RecordCount = 255; // records per file, throttle and library
constexpr int RecordTableSize = 557;
constexpr int ClipboardRecord = 0;
constexpr int FirstFileRecord = 1; // 1..255: the open vehicle file
constexpr int WorkingCopyRecord = 256; // the editor's working copy
constexpr int LibraryBase = 300; // library record m is LibraryBase + m
// The table index of library record m.
constexpr std::size_t LibraryIndex(int m)
{
    return static_cast<std::size_t>(LibraryBase) + static_cast<std::size_t>(m);
}
constexpr const char* EmptyRecordName = "--------";

// 557 records, all zero records at start.
using RecordTable = std::array<VehicleRecord, RecordTableSize>;

// The parts of the table by name, so that no caller computes an index:
// record n (1..255) of the open file, record m (1..255) of the library, the
// clipboard and the editor's working copy.
inline VehicleRecord& FileRecord(RecordTable& table, int n)
{
    return table[static_cast<std::size_t>(n)];
}
inline const VehicleRecord& FileRecord(const RecordTable& table, int n)
{
    return table[static_cast<std::size_t>(n)];
}
inline VehicleRecord& LibraryRecord(RecordTable& table, int m)
{
    return table[LibraryIndex(m)];
}
inline const VehicleRecord& LibraryRecord(const RecordTable& table, int m)
{
    return table[LibraryIndex(m)];
}
inline VehicleRecord& Clipboard(RecordTable& table)
{
    return table[ClipboardRecord];
}
inline const VehicleRecord& Clipboard(const RecordTable& table)
{
    return table[ClipboardRecord];
}
inline VehicleRecord& WorkingCopy(RecordTable& table)
{
    return table[WorkingCopyRecord];
}

// The record's columns as the user sees them, in their order: the record
// lists, the printout, the editor's captions and the export file's head.
constexpr std::array<const char*, 10> RecordColumns
    = { "Name", "Mode", "Umax", "Umin", "Uimp", "FrqA", "FrqB", "Tbes", "Tbre", "Text" };
// The record number's column the lists and the printout put in front.
constexpr const char* NumberColumn = "Nr.";

} // namespace tvx

#include <functional>
#include <optional>

namespace tvx {

// The default record: "--------", mode 1, 12.0/0.0/6.0 V, 50/50 Hz, 0/0 s, no text.
VehicleRecord DefaultRecord();
// Record recordNumber of the table to defaults; a number outside the table is ignored.
void SetRecordDefaults(RecordTable& table, int recordNumber);

// A record whose Name is exactly EmptyRecordName is not in use.
bool IsEmptyRecord(const VehicleRecord& record);

// The nine texts of an editor. Text is absent where the free text is not
// editable; the record's Text then stays.
struct EditTexts {
    std::string Name, Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre;
    std::optional<std::string> Text;
};

// Turns the texts into the working copy's fields, correcting each value into
// its limits in the fixed order; warn is called once per correction with its
// message (shown titled "Warnung!" and confirmed before the next step runs).
void ApplyEditLimits(
    const EditTexts& texts, VehicleRecord& workingCopy, const std::function<void(const std::string& message)>& warn);
// The same, naming the column ("Umax") of each correction beside its message.
void ApplyEditLimitsByColumn(const EditTexts& texts, VehicleRecord& workingCopy,
    const std::function<void(const char* column, const std::string& message)>& warn);

// The ten display texts of a record for lists and the printout.
std::array<std::string, 10> RowTexts(const VehicleRecord& record);

// Status-bar text of the management window for the clipboard record.
std::string ClipboardSummary(const VehicleRecord& clipboard);

} // namespace tvx
