/*
 * Copies the stored fields of each device entry (name, type and COM port) between the full device
 * table and its stored form, one entry per index below DeviceCount.
 */
#include "trelvo_state.h"

namespace tvx {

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
