// The one clock of the tests: time passes only when the code sleeps or a
// scripted port waits for data, so timeouts run without real time passing.
// Each sleep is noted; OnSleep runs before it (to look at the windows while
// the code waits). Where real processes must get the time (Trelvi windows
// ending during Close all's wait), PassesRealTime makes it the system's
// clock, still noting each sleep.
#pragma once

#include "serial_port.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tvx {

class FakeClock final : public Clock {
public:
    std::int64_t NowMs() override { return PassesRealTime ? SystemClock().NowMs() : now; }
    void SleepMs(int ms) override
    {
        Sleeps.push_back(ms);
        if (OnSleep)
            OnSleep(ms);
        if (PassesRealTime)
            SystemClock().SleepMs(ms);
        else
            now += ms;
    }

    std::int64_t now = 1000;
    std::vector<int> Sleeps;
    std::function<void(int ms)> OnSleep;
    bool PassesRealTime = false;
};

} // namespace tvx
