/*
 * Lookups in fixed tables indexed by model or voltage mode; outside its range each gives an empty
 * string or 0, and DeviceLabel joins a model name with the firmware text.
 */
#include "model_tables.h"

#include "control_status.h"

#include <array>

namespace tvx {

const std::string& ModelNames(int modelIndex)
{
    // Only slots 0, 4 and 6 are named; the others match the 0 volts ModelMaxVoltage gives them.
    static const std::array<std::string, ModelCount> names
        = { "TVX5100 12V", "", "", "", "TVX5100 14V", "", "TVX5100AC", "" };
    static const std::string empty;
    return (modelIndex >= 0 && modelIndex < ModelCount) ? names[modelIndex] : empty;
}

int ModelMaxVoltage(int modelIndex)
{
    static constexpr std::array<int, ModelCount> volts = { 12, 0, 0, 0, 14, 0, 16, 0 };
    return (modelIndex >= 0 && modelIndex < ModelCount) ? volts[modelIndex] : 0;
}

const std::string& VoltageModeNames(int mode)
{
    static const std::array<std::string, 3> names = { "Gleichsp.", "Impulse", "TVXspezial" };
    static const std::string empty;
    // Mode 1 takes the first entry, so mode 2 gives "Impulse" and mode 0 gives empty.
    return (mode >= 1 && mode <= 3) ? names[mode - 1] : empty;
}

std::string DeviceLabel(int modelIndex, int firmwareMajor, int firmwareMinor)
{
    return ModelNames(modelIndex) + "  V" + FormatFirmware(firmwareMajor, firmwareMinor);
}

} // namespace tvx
