// "Trelvo.ini": the stored part of the device table, 17 blocks of three lines.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace tvx {

constexpr int DeviceCount = 17;
constexpr const char* SettingsFileName = "Trelvo.ini";

struct StoredDevice {
    std::string Name; // Windows-1252
    std::string Type; // model name, empty when unknown
    int ComPort = 0; // 0 = not found
};

using StoredDeviceTable = std::array<StoredDevice, DeviceCount>;

// "TVX Adr." followed by the index.
std::string DefaultDeviceName(int index);

// Bytes of the 51-line file for a table.
std::string FormatSettings(const StoredDeviceTable& table);
// Fills the table from file bytes; missing lines read as empty and port 0,
// lines after the 51st are ignored.
void ParseSettings(const std::string& bytes, StoredDeviceTable& table);

enum class SettingsOutcome { Read, Created, CreateFailed, ReadFailed };

// Trelvo at start: read the file, or create it with the default table when
// there is none. When creating fails, or the file exists but cannot be read
// (ReadFailed: it is left as it is), the table is left empty (all names,
// types empty, ports 0).
SettingsOutcome ReadSettings(const std::filesystem::path& file, StoredDeviceTable& table);

// Writes all 17 entries; false on any failure, leaving the old file intact.
bool WriteSettings(const std::filesystem::path& file, const StoredDeviceTable& table);

// Trelvi's reader: false when the file cannot be opened; the table then
// keeps what it held.
bool ReadSettingsForThrottle(const std::filesystem::path& file, StoredDeviceTable& table);

} // namespace tvx
