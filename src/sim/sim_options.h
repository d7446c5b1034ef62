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
    int comNumber = 0;
    std::string path;
};

struct SimOptions {
    std::string portDir;
    std::string logPath; // empty: no log
    std::string controlPath; // "-" standard input, else a FIFO; empty: none
    bool baud = false;
    // Each reply leaves this much later, like a USB adapter whose latency
    // timer holds short replies back (FTDI: 16 ms without low latency).
    int latencyMs = 0;
    bool help = false;
    std::vector<FaultSpec> faults;
    std::vector<RecordSeed> seeds;
    std::vector<ThrottleConfig> throttles;
};

// On failure returns nothing and says why in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

const char* SimUsage();

} // namespace tvx
