// What a TVX throttle does with requests: its 255 vehicle records, the
// selected vehicle, set-point, actual value, direction and device message.
#pragma once

#include "link_frame.h"
#include "sim_clock.h"
#include "throttle_spec.h"

#include <array>
#include <cstdint>
#include <ostream>

namespace tvx {

constexpr int SimRecordCount = 255;
constexpr std::uint8_t DashCode = 70; // the throttle's code for '-'
constexpr int AcModelIndex = 6;
constexpr int PulsesToReverse = 10;

// 8 name codes, then Mode, Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre.
using SimRecord = std::array<std::uint8_t, 16>;

struct ThrottleStatus {
    int SelectedVehicle = 1;
    int SetPoint = 0;
    int ActualValue = 0;
    int Direction = 0; // 0 right, 1 left
    int DeviceMessage = 0;
};

class ThrottleModel {
public:
    ThrottleModel(const ThrottleConfig& config, SimNanos now);

    // Checksum matches and the command code is 1..5; anything else gets no reply.
    static bool IsAnswerable(const LinkFrame& request);

    // Acts on an answerable request that arrived at `now` and builds the reply.
    LinkFrame Handle(const LinkFrame& request, SimNanos now);

    // The status as it stands at `now` (the actual value moves with time).
    ThrottleStatus Status(SimNanos now);

    const ThrottleConfig& Config() const { return config_; }
    int FullScale() const;

    void SetDeviceMessage(int message) { status_.DeviceMessage = message; }
    // n is 1..255.
    const SimRecord& Record(int n) const { return records_[static_cast<std::size_t>(n - 1)]; }
    SimRecord& Record(int n) { return records_[static_cast<std::size_t>(n - 1)]; }

    // Selected vehicle, set-point, actual value and direction, one per line,
    // then one line of 16 numbers per record.
    void WriteDump(std::ostream& out, SimNanos now);

private:
    void Advance(SimNanos now);
    LinkFrame HandleControlStatus(const LinkFrame& request);
    int ReportedActual() const;

    ThrottleConfig config_;
    std::array<SimRecord, SimRecordCount> records_ {};
    ThrottleStatus status_;
    double actual_ = 0.0; // exact position between requests
    SimNanos lastUpdate_ = 0;
    int pulseCount_ = 0;
};

} // namespace tvx
