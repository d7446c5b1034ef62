/*
 * Picks a default selected device and copies the stored fields (name, type, port) between the live
 * device table and its stored form.
 */
#include "trelvo_state.h"

namespace tvx {

void PreselectFirstFoundDevice(TrelvoState& state)
{
    // Acts only when address 0 is selected and its port is 0; the search then takes the lowest
    // later address with a positive port.
    if (state.SelectedDevice != 0 || state.DeviceTable[0].ComPort != 0)
        return;
    for (int i = 1; i < DeviceCount; ++i) {
        if (state.DeviceTable[static_cast<std::size_t>(i)].ComPort > 0) {
            state.SelectedDevice = i;
            return;
        }
    }
}

StoredDeviceTable StoredPart(const DeviceTableType& table)
{
    StoredDeviceTable stored;
    for (int i = 0; i < DeviceCount; ++i)
        stored[i] = { table[i].Name, table[i].Type, table[i].ComPort };
    return stored;
}

void TakeStoredPart(DeviceTableType& table, const StoredDeviceTable& stored)
{
    for (int i = 0; i < DeviceCount; ++i) {
        table[i].Name = stored[i].Name;
        table[i].Type = stored[i].Type;
        table[i].ComPort = stored[i].ComPort;
    }
}

} // namespace tvx
