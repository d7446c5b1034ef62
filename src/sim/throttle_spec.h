// Parsing of the simulator's throttle and port arguments.
#pragma once

#include <optional>
#include <string>

namespace tvx {

struct ThrottleConfig {
    int ComNumber = 0; // n of "COMn"
    int Address = 0; // 0..31
    int ModelIndex = 0; // 0..7
    int FirmwareMajor = 0;
    int FirmwareMinor = 0; // hundredths
};

// "COMn" with n from 1 to 255, without leading zeros.
std::optional<int> ParseComPort(const std::string& text);
std::string ComPortName(int comNumber);

// A whole decimal number in [low, high], nothing else.
std::optional<int> ParseBoundedInt(const std::string& text, int low, int high);

// "COMn:address:model:firmware", e.g. "COM3:5:0:1.74". The firmware is
// "major.minor" with minor in hundredths: "1.5" and "1.50" both give 1, 50,
// "1.05" gives 1, 5 and "2" gives 2, 0.
std::optional<ThrottleConfig> ParseThrottleSpec(const std::string& text, std::string& error);

} // namespace tvx
