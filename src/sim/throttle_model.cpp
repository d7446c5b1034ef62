/*
 * Simulates a throttle answering link frames. A control/status request changes and reports the
 * selected vehicle, set-point, direction and actual value; the other codes read or write one of
 * 255 records. The actual value is kept as a double and moves toward the set-point only when
 * Handle or Status brings a new time, at a rate taken from the selected vehicle's Tbes or Tbre
 * byte. Callers pass only frames that IsAnswerable accepts. pulseCount_ carries across requests to
 * count repeated direction presses on the AC model.
 */
#include "throttle_model.h"

#include "model_tables.h"

#include <algorithm>
#include <cmath>

namespace tvx {

namespace {

// These are byte positions from the record layout in the header: 8 name codes, then Mode at 8 up
// to Tbes at 14 and Tbre at 15.
constexpr std::size_t TbesIndex = 14;
constexpr std::size_t TbreIndex = 15;
// The order is Mode, Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre. Tbes and Tbre of 0 make a fresh
// record reach each set-point at once.
constexpr std::uint8_t RecordDefaults[8] = { 1, 120, 0, 60, 50, 50, 0, 0 };

} // namespace

ThrottleModel::ThrottleModel(const ThrottleConfig& config, SimNanos now)
    : config_(config)
    , lastUpdate_(now)
{
    for (SimRecord& record : records_) {
        for (std::size_t i = 0; i < 8; ++i) {
            record[i] = DashCode;
            record[8 + i] = RecordDefaults[i];
        }
    }
}

bool ThrottleModel::IsAnswerable(const LinkFrame& request)
{
    return ChecksumMatches(request) && request[0] >= ControlStatus && request[0] <= ReadVehicleData;
}

int ThrottleModel::FullScale() const
{
    const int volts = ModelMaxVoltage(config_.ModelIndex);
    return volts > 0 ? volts * 10 : 120;
}

void ThrottleModel::Advance(SimNanos now)
{
    // A clock that went backwards counts as no time passing. lastUpdate_ moves on even when
    // actual_ is already at target, so time spent there is not counted later.
    const double seconds = static_cast<double>(std::max<SimNanos>(0, now - lastUpdate_)) / NanosPerSecond;
    lastUpdate_ = now;
    const double target = status_.SetPoint;
    if (actual_ == target)
        return;
    const SimRecord& vehicle = Record(status_.SelectedVehicle);
    const bool rising = actual_ < target;
    const int fullRange = rising ? vehicle[TbesIndex] : vehicle[TbreIndex];
    if (fullRange == 0) {
        actual_ = target;
        return;
    }
    // fullRange is the time for a whole 0 to 255 run: with Tbes 10 and 2 s passed, the step is 51.
    // The min or max stops the move at the target.
    const double step = seconds * 255.0 / fullRange;
    actual_ = rising ? std::min(target, actual_ + step) : std::max(target, actual_ - step);
}

int ThrottleModel::ReportedActual() const
{
    // Round away from the set-point so the value reads as reached only once it is.
    const double value = actual_ < status_.SetPoint ? std::floor(actual_) : std::ceil(actual_);
    // Example: rising to 100 at 99.6 reports 99; falling to 100 at 100.4 reports 101.
    return std::clamp(static_cast<int>(value), 0, 255);
}

ThrottleStatus ThrottleModel::Status(SimNanos now)
{
    Advance(now);
    status_.ActualValue = ReportedActual();
    return status_;
}

LinkFrame ThrottleModel::HandleControlStatus(const LinkFrame& request)
{
    // A vehicle number of 0 is ignored, so the selection stays in 1..255.
    if (request[1] == 1 && request[2] >= 1)
        status_.SelectedVehicle = request[2];
    if (request[3] == 1)
        status_.SetPoint = request[4];
    // A stop zeroes set-point and actual at once. Byte 7 sets the direction only together with a
    // stop.
    const bool stop = request[5] == 1;
    if (stop) {
        status_.SetPoint = 0;
        actual_ = 0.0;
    }
    if (request[7] == 1 && stop)
        status_.Direction = request[8] != 0 ? 1 : 0;
    // With no elapsed time, the position moves only when the selected vehicle's ramp byte is 0.
    Advance(lastUpdate_); // a time of 0 jumps to the new set-point at once

    // On the AC model, a direction press without stop while the reported value is 0 counts as a
    // pulse, and the 10th in a row flips the direction. Any other request resets the count, here
    // or in Handle.
    const bool pulse = config_.ModelIndex == AcModelIndex && request[7] == 1 && !stop;
    if (pulse && ReportedActual() == 0) {
        if (++pulseCount_ >= PulsesToReverse) {
            status_.Direction ^= 1;
            pulseCount_ = 0;
        }
    } else {
        pulseCount_ = 0;
    }

    status_.ActualValue = ReportedActual();
    LinkFrame reply {};
    reply[0] = ControlStatus;
    reply[1] = LowByte(status_.SelectedVehicle);
    reply[2] = LowByte(status_.SetPoint);
    reply[3] = LowByte(status_.ActualValue);
    reply[4] = LowByte(status_.Direction);
    reply[5] = LowByte(status_.DeviceMessage);
    reply[6] = LowByte(FullScale());
    // The address sits in the low 5 bits and the model index above it: address 5 and model 6 give
    // 197.
    reply[7] = LowByte(config_.Address | (config_.ModelIndex << 5));
    reply[8] = LowByte(config_.FirmwareMajor);
    reply[9] = LowByte(config_.FirmwareMinor);
    SealFrame(reply);
    return reply;
}

LinkFrame ThrottleModel::Handle(const LinkFrame& request, SimNanos now)
{
    // Advanced first, so the time before this request runs at the old set-point.
    Advance(now);
    const int code = request[0];
    if (code == ControlStatus)
        return HandleControlStatus(request);

    pulseCount_ = 0;
    LinkFrame reply {};
    const int n = request[1];
    if (n == 0) {
        SealFrame(reply); // byte 0 = 0: there is no record 0
        return reply;
    }
    // n comes from one byte, so after the 0 case it is 1..255, inside Record's range.
    SimRecord& record = Record(n);
    reply[0] = static_cast<std::uint8_t>(code);
    reply[1] = static_cast<std::uint8_t>(n);
    switch (code) {
    case WriteVehicleName:
        std::copy(request.begin() + 2, request.begin() + 10, record.begin());
        std::copy(request.begin() + 2, request.begin() + 10, reply.begin() + 2);
        break;
    case WriteVehicleData:
        std::copy(request.begin() + 2, request.begin() + 10, record.begin() + 8);
        std::copy(request.begin() + 2, request.begin() + 10, reply.begin() + 2);
        break;
    case ReadVehicleName:
        std::copy(record.begin(), record.begin() + 8, reply.begin() + 2);
        break;
    case ReadVehicleData:
        std::copy(record.begin() + 8, record.end(), reply.begin() + 2);
        break;
    default:
        break;
    }
    SealFrame(reply);
    return reply;
}

void ThrottleModel::WriteDump(std::ostream& out, SimNanos now)
{
    // Status advances the ramp to now, so the dumped actual value is current.
    const ThrottleStatus s = Status(now);
    out << s.SelectedVehicle << '\n' << s.SetPoint << '\n' << s.ActualValue << '\n' << s.Direction << '\n';
    for (const SimRecord& record : records_) {
        for (std::size_t i = 0; i < record.size(); ++i)
            out << (i ? " " : "") << static_cast<int>(record[i]);
        out << '\n';
    }
}

} // namespace tvx
