/*
 * Parses the simulator's arguments in two stages. The loop sorts each word into one of three
 * kinds: an option with a value (through the ValueOptions table), a flag, or a throttle spec.
 * Fault and seed texts are kept as raw strings at this stage. Only after every throttle is known
 * are the ports checked for duplicates and the faults and seeds parsed against them, so a --fault
 * or --records may come before the throttle it names.
 */
#include "sim_options.h"

#include "decimal.h"

#include <set>

namespace tvx {

const char* SimUsage()
{
    return "usage: tvxsim --port-dir DIR [--log FILE] [--control FILE|-] [--baud] [--latency MS] "
           "[--fault COMn:kind[@code:k]]... [--records COMn:FILE]... COMn:address:model:firmware...";
}

namespace {

// The options as given, before the checks that need all of them.
struct GivenOptions {
    SimOptions Options;
    // Kept unparsed until the throttles are known, because each must name a port that has one.
    std::vector<std::string> FaultTexts;
    std::vector<std::string> SeedTexts;
};

// Takes an option's value; false with the reason when it is bad.
using TakeValue = bool (*)(const std::string& value, GivenOptions& given, std::string& error);

struct ValueOption {
    const char* Name;
    TakeValue Take;
};

bool TakeLatency(const std::string& text, GivenOptions& given, std::string& error)
{
    // Values above 1000 are turned away here, so "1500" fails with the message below.
    const std::optional<std::uint64_t> ms = ReadDecimal(text, 4);
    if (!ms || *ms > 1000) {
        error = "--latency needs milliseconds 0..1000, not " + text;
        return false;
    }
    given.Options.LatencyMs = static_cast<int>(*ms);
    return true;
}

// Capture-less lambdas convert to the TakeValue pointer. Repeating --port-dir, --log or --control
// keeps the last value, while --fault and --records collect every one.
const ValueOption ValueOptions[] = {
    { "--port-dir",
        [](const std::string& value, GivenOptions& given, std::string&) {
            given.Options.PortDir = value;
            return true;
        } },
    { "--log",
        [](const std::string& value, GivenOptions& given, std::string&) {
            given.Options.LogPath = value;
            return true;
        } },
    { "--control",
        [](const std::string& value, GivenOptions& given, std::string&) {
            given.Options.ControlPath = value;
            return true;
        } },
    { "--fault",
        [](const std::string& value, GivenOptions& given, std::string&) {
            given.FaultTexts.push_back(value);
            return true;
        } },
    { "--records",
        [](const std::string& value, GivenOptions& given, std::string&) {
            given.SeedTexts.push_back(value);
            return true;
        } },
    { "--latency", &TakeLatency },
};

const ValueOption* FindValueOption(const std::string& arg)
{
    for (const ValueOption& option : ValueOptions) {
        // Only an exact match counts, so "--log=x" is not found and ends up as an unknown option.
        if (arg == option.Name)
            return &option;
    }
    return nullptr;
}

// Each port at most once; the ports given, or nothing with the reason.
std::optional<std::set<int>> ThrottlePorts(const SimOptions& options, std::string& error)
{
    // The folder is checked before the throttles, so with both missing only the folder is
    // reported.
    if (options.PortDir.empty()) {
        error = "--port-dir is required";
        return std::nullopt;
    }
    if (options.Throttles.empty()) {
        error = "no throttle given";
        return std::nullopt;
    }
    std::set<int> ports;
    for (const ThrottleConfig& t : options.Throttles) {
        // insert reports false for a port already in the set, so "COM3:..." given twice fails on
        // the second.
        if (!ports.insert(t.ComNumber).second) {
            error = ComPortName(t.ComNumber) + " is given twice";
            return std::nullopt;
        }
    }
    return ports;
}

bool AddFaults(
    const std::vector<std::string>& texts, const std::set<int>& ports, SimOptions& options, std::string& error)
{
    for (const std::string& text : texts) {
        const auto fault = ParseFaultSpec(text, error);
        if (!fault)
            return false;
        // ParseFaultSpec may accept the text, but a fault for a port with no throttle is still
        // rejected.
        if (!ports.count(fault->ComNumber)) {
            error = "fault for " + ComPortName(fault->ComNumber) + ", which has no throttle";
            return false;
        }
        options.Faults.push_back(*fault);
    }
    return true;
}

bool AddSeeds(
    const std::vector<std::string>& texts, const std::set<int>& ports, SimOptions& options, std::string& error)
{
    std::set<int> seeded;
    for (const std::string& text : texts) {
        // The file name may itself hold colons: only the first one separates.
        const auto colon = text.find(':');
        // Without a colon, substr takes the whole text, and the npos check below rejects it. With
        // "COM3:C:/a.tvx", the port is COM3 and the file is "C:/a.tvx".
        const auto com = ParseComPort(text.substr(0, colon));
        // "COM3:" is rejected too, since nothing follows the colon.
        if (colon == std::string::npos || !com || colon + 1 == text.size()) {
            error = "--records needs COMn:FILE, not " + text;
            return false;
        }
        if (!ports.count(*com)) {
            error = "records for " + ComPortName(*com) + ", which has no throttle";
            return false;
        }
        // Each port takes at most one seed file.
        if (!seeded.insert(*com).second) {
            error = "records for " + ComPortName(*com) + " are given twice";
            return false;
        }
        options.Seeds.push_back({ *com, text.substr(colon + 1) });
    }
    return true;
}

} // namespace

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error)
{
    GivenOptions given;
    SimOptions& options = given.Options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const ValueOption* option = FindValueOption(arg)) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            // The next word is taken as the value even if it starts with '-', so "--log --baud"
            // logs to a file named --baud.
            if (!option->Take(args[++i], given, error))
                return std::nullopt;
        } else if (arg == "--baud") {
            options.Baud = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once with what was parsed so far, skipping the checks below, so --help
            // works without --port-dir or any throttle.
            options.Help = true;
            return options;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return std::nullopt;
        } else {
            const auto throttle = ParseThrottleSpec(arg, error);
            if (!throttle)
                return std::nullopt;
            options.Throttles.push_back(*throttle);
        }
    }
    // Ports, then faults, then seeds are checked, and the first failure's message is the one
    // returned.
    const auto ports = ThrottlePorts(options, error);
    if (!ports || !AddFaults(given.FaultTexts, *ports, options, error)
        || !AddSeeds(given.SeedTexts, *ports, options, error))
        return std::nullopt;
    return options;
}

} // namespace tvx
