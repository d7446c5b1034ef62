// Translation between the PC's Windows-1252 codes and the throttle's own
// display character codes, for the 8-character vehicle names.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tvx {

constexpr int ThrottleCharCount = 77;
constexpr int VehicleNameLength = 8;

struct CharTables {
    std::array<int, ThrottleCharCount> scroll_tab {}; // throttle code -> PC code (0 = no character)
    std::array<int, 256> win_tab {}; // PC code -> throttle code
    // Whether the files could be read: an unread win_tab turns every name
    // into code 0, and an Upload would wipe the names in the throttle.
    bool ScrollTabRead = false;
    bool WinTabRead = false;
};

constexpr const char* ScrollTabFileName = "scroll_tab.dat";
constexpr const char* WinTabFileName = "win_tab.dat";

// Reads "scroll_tab.dat" (77 lines) and "win_tab.dat" (256 lines) from the
// asset folder. A missing file leaves its table all 0 (and its flag false);
// missing lines read 0.
void LoadCharTables(const std::filesystem::path& assetDir, CharTables& tables);

using ThrottleName = std::array<std::uint8_t, VehicleNameLength>;

// Pads with blanks to 8 characters, keeps the first 8, and sends each PC
// code through win_tab.
ThrottleName EncodeVehicleName(const std::string& name, const CharTables& tables);

// Each throttle code through scroll_tab; an entry 0 contributes nothing.
// Codes above 76 have no entry and come back as the substitute "-", so a
// damaged name keeps its length and shows where it was damaged.
std::string DecodeVehicleName(const ThrottleName& codes, const CharTables& tables);

} // namespace tvx
