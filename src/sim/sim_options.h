// The simulator's command line.
#pragma once

#include "fault_plan.h"
#include "throttle_spec.h"

#include <optional>
#include <string>
#include <vector>

namespace tvx {

// A vehicle file whose records a throttle starts with.
struct RecordSeed {
    int ComNumber = 0;
    std::string Path;
};

struct SimOptions {
    std::string PortDir;
    std::string LogPath; // empty: no log
    std::string ControlPath; // "-" standard input, else a FIFO; empty: none
    bool Baud = false;
    // Each reply leaves this much later, like a USB adapter whose latency
    // timer holds short replies back (FTDI: 16 ms without low latency).
    int LatencyMs = 0;
    bool Help = false;
    std::vector<FaultSpec> Faults;
    std::vector<RecordSeed> Seeds;
    std::vector<ThrottleConfig> Throttles;
};

// On failure returns nothing and says why in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

const char* SimUsage();

} // namespace tvx
