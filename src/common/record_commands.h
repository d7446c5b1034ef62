// The four vehicle-record commands (codes 2 to 5): request layouts, the
// conversion between a record's values and the bytes a throttle stores, and
// the caps a throttle's model and firmware impose on upload.
#pragma once

#include "char_tables.h"
#include "link_frame.h"
#include "vehicle_record.h"

#include <string>

namespace tvx {

struct StatusReply;

// What a throttle accepts: its model's highest voltage and its firmware's
// longest acceleration and braking time.
struct UploadLimits {
    int MaxVoltage = 0; // volts; 0 marks an unsupported model
    int TimeLimit = 240; // seconds
};

UploadLimits UploadLimitsOf(const StatusReply& status);

// Nearest whole number, an exact half to the even neighbour.
long RoundHalfEven(double value);

// Bytes of one record's values. A value beyond 0..255 is clamped into that
// range: its low 8 bits would reach the throttle as an unrelated value.
int VoltageByte(float volts, int maxVoltage); // tenths, capped at maxVoltage
int FrequencyByte(float hertz);
int TimeByte(float seconds, int timeLimit); // capped at timeLimit
int ModeByte(int mode);

LinkFrame WriteVehicleNameRequest(int recordNumber, const std::string& name, const CharTables& tables);
LinkFrame WriteVehicleDataRequest(int recordNumber, const VehicleRecord& record, const UploadLimits& limits);
LinkFrame ReadVehicleNameRequest(int recordNumber);
LinkFrame ReadVehicleDataRequest(int recordNumber);

// The name in a ReadVehicleName reply (bytes 2 to 9), through scroll_tab.
std::string NameOfReply(const LinkFrame& reply, const CharTables& tables);
// Mode, voltages, frequencies and times of a ReadVehicleData reply; Name
// and Text of the record stay.
void StoreDataReply(const LinkFrame& reply, VehicleRecord& record);

} // namespace tvx
