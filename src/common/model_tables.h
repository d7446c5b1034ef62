// Fixed tables of throttle models and voltage modes.
#pragma once

#include <string>

namespace tvx {

constexpr int ModelCount = 8;

// Model name by 3-bit model index; empty for unsupported indices.
const std::string& ModelNames(int modelIndex);
// Highest output voltage by model index; 0 marks an unsupported model.
int ModelMaxVoltage(int modelIndex);
// "Gleichsp.", "Impulse", "TVXspezial" for modes 1..3; empty otherwise.
const std::string& VoltageModeNames(int mode);

// "TVX5100 12V  V1.05": model name, two blanks, V and the firmware version.
std::string DeviceLabel(int modelIndex, int firmwareMajor, int firmwareMinor);

} // namespace tvx
