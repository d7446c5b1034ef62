// The vehicle record and the record table both programs work on.
#pragma once

#include <array>
#include <string>

namespace tvx {

struct VehicleRecord {
    std::string Name; // Windows-1252
    int Mode = 0;     // 1..3 when valid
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

constexpr int RecordCount = 255;          // records per file, throttle and library
constexpr int RecordTableSize = 557;
constexpr int ClipboardRecord = 0;
constexpr int FirstFileRecord = 1;        // 1..255: the open vehicle file
constexpr int WorkingCopyRecord = 256;    // the editor's working copy
constexpr int LibraryBase = 300;          // library record m is LibraryBase + m
constexpr const char* EmptyRecordName = "--------";

// 557 records, all zero records at start.
using RecordTable = std::array<VehicleRecord, RecordTableSize>;

} // namespace tvx
