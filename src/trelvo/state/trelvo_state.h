// Everything Trelvo keeps for its whole run, created once in main and passed
// by reference, so that tests can build a fresh one.
#pragma once

#include "char_tables.h"
#include "help_text.h"
#include "settings.h"
#include "vehicle_record.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tvx {

class ThrottleHandle;

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb& o) const { return Red == o.Red && Green == o.Green && Blue == o.Blue; }
};

struct ScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const ScreenPoint& o) const { return X == o.X && Y == o.Y; }
};

struct DeviceEntry {
    std::string Name; // stored in "Trelvo.ini"
    std::string Type; // stored
    int ComPort = 0; // stored; 0 = not found
    std::string StatusText;
    Rgb StatusColor;
    // The Trelvi process started for this device, as the shell's watcher
    // (the one owner of the processes and of this handle, which outlives
    // the process) tells it; null when none. Only a view: the process and
    // its end are the watcher's.
    const ThrottleHandle* Program = nullptr;
};

using DeviceTableType = std::array<DeviceEntry, DeviceCount>;

struct TrelvoState {
    RecordTable Records;
    DeviceTableType DeviceTable;
    CharTables Tables;
    std::array<ScreenPoint, DeviceCount> ThrottleWindowSlots {};
    int SelectedDevice = 0;
    ScreenPoint StartWindowPos { 50, 50 }; // where the start window first opens
    int NextDevice = 0;
    int NextSlot = 0;
    bool ConnectWindowOpen = false;
    bool ManagementWindowOpen = false;
    bool EditorWindowOpen = false;
    bool LibraryWindowOpen = false;
    bool HelpWindowOpen = false;
    // Filled from "Help.txt" each time the help window is created.
    HelpLines HelpText;
    // "Trelvo.ini" exists but could not be read at start: it is not written
    // until the user changes the device table (search, check or name), so
    // that a file that could not be read is never replaced by an empty table.
    bool SettingsUnread = false;

    // Folder of "Trelvo.ini" and the names files (the working directory).
    std::filesystem::path WorkDir = ".";
    // Esc in any Trelvo window where Esc has no other meaning: stops every
    // train (set by the start window).
    std::function<void()> StopEveryTrain;
    std::filesystem::path SettingsPath() const { return WorkDir / SettingsFileName; }
};

// With no throttle chosen and none at address 0, the first throttle found
// (lowest address) is chosen, as the management window does on opening.
void PreselectFirstFoundDevice(TrelvoState& state);

// Copies between the full table and the stored part.
StoredDeviceTable StoredPart(const DeviceTableType& table);
void TakeStoredPart(DeviceTableType& table, const StoredDeviceTable& stored);

} // namespace tvx
