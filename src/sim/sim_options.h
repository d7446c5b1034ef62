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
    std::string logPath;     // empty: no log
    std::string controlPath; // "-" standard input, else a FIFO; empty: none
    bool baud = false;
    bool help = false;
    std::vector<FaultSpec> faults;
    std::vector<RecordSeed> seeds;
    std::vector<ThrottleConfig> throttles;
};

// On failure returns nothing and says why in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

const char* SimUsage();

} // namespace tvx
