/*
 * Builds the record command frames on FrameBuilder, with the record number in byte 1 and the
 * payload from byte 2, and converts between a record's float values and the throttle's bytes.
 * Uploaded values are capped, clamped to 0..255 and rounded half to even, voltages in tenths;
 * StoreDataReply divides back without rounding.
 */
#include "record_commands.h"

#include "control_status.h"
#include "model_tables.h"

#include <algorithm>
#include <cmath>

namespace tvx {

namespace {

// NaN passes through clamp unchanged, so it is caught first and sent as 0.
int ClampedByte(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(RoundHalfEven(std::clamp(value, 0.0, 255.0)));
}

FrameBuilder Record(int code, int recordNumber)
{
    FrameBuilder f(code);
    f.Byte(1, recordNumber);
    return f;
}

} // namespace

UploadLimits UploadLimitsOf(const StatusReply& status)
{
    UploadLimits limits;
    limits.MaxVoltage = ModelMaxVoltage(status.ModelIndex);
    limits.TimeLimit = FirmwareTimeLimit(status.FirmwareMajor, status.FirmwareMinor);
    return limits;
}

long RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    double result = lower;
    // Example: 2.5 has lower 2, even, so 2; 3.5 has lower 3, odd, so 4; -0.5 has lower -1, odd, so
    // 0.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0))
        result = lower + 1.0;
    return static_cast<long>(result);
}

int VoltageByte(float volts, int maxVoltage)
{
    // Above the cap the byte is the cap in tenths: 15.0 V on a 12 V model sends 120.
    if (volts > static_cast<float>(maxVoltage))
        return ClampedByte(maxVoltage * 10.0);
    // The product in single precision, as the record holds it: 11.96 V is
    // 119.6 and rounds to 120.
    return ClampedByte(static_cast<double>(volts * 10.0f));
}

int FrequencyByte(float hertz)
{
    return ClampedByte(static_cast<double>(hertz));
}

int TimeByte(float seconds, int timeLimit)
{
    // Example: 300 s with a limit of 240 sends 240; within it, 2.5 s rounds to 2.
    if (seconds > static_cast<float>(timeLimit))
        return ClampedByte(timeLimit);
    return ClampedByte(static_cast<double>(seconds));
}

int ModeByte(int mode)
{
    return std::clamp(mode, 0, 255);
}

LinkFrame WriteVehicleNameRequest(int recordNumber, const std::string& name, const CharTables& tables)
{
    FrameBuilder f = Record(WriteVehicleName, recordNumber);
    const ThrottleName codes = EncodeVehicleName(name, tables);
    // Each name code takes one byte, starting at byte 2.
    for (std::size_t i = 0; i < codes.size(); ++i)
        f.Byte(2 + static_cast<int>(i), codes[i]);
    return f.Frame();
}

LinkFrame WriteVehicleDataRequest(int recordNumber, const VehicleRecord& record, const UploadLimits& limits)
{
    return Record(WriteVehicleData, recordNumber)
        .Byte(2, ModeByte(record.Mode))
        .Byte(3, VoltageByte(record.Umax, limits.MaxVoltage))
        .Byte(4, VoltageByte(record.Umin, limits.MaxVoltage))
        .Byte(5, VoltageByte(record.Uimp, limits.MaxVoltage))
        .Byte(6, FrequencyByte(record.FrqA))
        .Byte(7, FrequencyByte(record.FrqB))
        .Byte(8, TimeByte(record.Tbes, limits.TimeLimit))
        .Byte(9, TimeByte(record.Tbre, limits.TimeLimit))
        .Frame();
}

LinkFrame ReadVehicleNameRequest(int recordNumber)
{
    return Record(ReadVehicleName, recordNumber).Frame();
}

LinkFrame ReadVehicleDataRequest(int recordNumber)
{
    return Record(ReadVehicleData, recordNumber).Frame();
}

std::string NameOfReply(const LinkFrame& reply, const CharTables& tables)
{
    ThrottleName codes {};
    // VehicleNameLength codes are copied from byte 2 of the reply.
    std::copy(reply.begin() + 2, reply.begin() + 2 + VehicleNameLength, codes.begin());
    return DecodeVehicleName(codes, tables);
}

void StoreDataReply(const LinkFrame& reply, VehicleRecord& record)
{
    record.Mode = reply[2];
    // Voltages come back in tenths, so byte 119 reads as 11.9 V; frequencies and times are whole
    // bytes.
    record.Umax = static_cast<float>(reply[3]) / 10.0f;
    record.Umin = static_cast<float>(reply[4]) / 10.0f;
    record.Uimp = static_cast<float>(reply[5]) / 10.0f;
    record.FrqA = reply[6];
    record.FrqB = reply[7];
    record.Tbes = reply[8];
    record.Tbre = reply[9];
}

} // namespace tvx
