// Monotonic time in nanoseconds for the simulator's pacing and log stamps.
#pragma once

#include <cstdint>
#include <ctime>

namespace tvx {

using SimNanos = std::int64_t;

constexpr SimNanos NanosPerMicro = 1000;
constexpr SimNanos NanosPerMilli = 1000 * NanosPerMicro;
constexpr SimNanos NanosPerSecond = 1000 * NanosPerMilli;

// One byte of 10 bits at 57600 baud: 173.6 us.
constexpr SimNanos ByteTimeNanos = NanosPerSecond * 10 / 57600;

inline SimNanos MonotonicNanos()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<SimNanos>(ts.tv_sec) * NanosPerSecond + ts.tv_nsec;
}

} // namespace tvx
