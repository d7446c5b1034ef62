#include "sim_options.h"

#include <set>

namespace tvx {

const char* SimUsage()
{
    return "usage: tvxsim --port-dir DIR [--log FILE] [--control FILE|-] [--baud] [--latency MS] "
           "[--fault COMn:kind[@code:k]]... [--records COMn:FILE]... COMn:address:model:firmware...";
}

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error)
{
    SimOptions options;
    std::vector<std::string> faultTexts;
    std::vector<std::string> seedTexts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--port-dir" || arg == "--log" || arg == "--control" || arg == "--fault"
            || arg == "--records" || arg == "--latency";
        if (takesValue && i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--port-dir") {
            options.PortDir = args[++i];
        } else if (arg == "--log") {
            options.LogPath = args[++i];
        } else if (arg == "--control") {
            options.ControlPath = args[++i];
        } else if (arg == "--fault") {
            faultTexts.push_back(args[++i]);
        } else if (arg == "--records") {
            seedTexts.push_back(args[++i]);
        } else if (arg == "--latency") {
            const std::string& text = args[++i];
            int ms = 0;
            bool digits = !text.empty() && text.size() <= 4;
            for (char c : text) {
                digits = digits && c >= '0' && c <= '9';
                if (digits)
                    ms = ms * 10 + (c - '0');
            }
            if (!digits || ms > 1000) {
                error = "--latency needs milliseconds 0..1000, not " + text;
                return std::nullopt;
            }
            options.LatencyMs = ms;
        } else if (arg == "--baud") {
            options.Baud = true;
        } else if (arg == "--help" || arg == "-h") {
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
        if (!ports.insert(t.ComNumber).second) {
            error = ComPortName(t.ComNumber) + " is given twice";
            return std::nullopt;
        }
    }
    for (const std::string& text : faultTexts) {
        const auto fault = ParseFaultSpec(text, error);
        if (!fault)
            return std::nullopt;
        if (!ports.count(fault->ComNumber)) {
            error = "fault for " + ComPortName(fault->ComNumber) + ", which has no throttle";
            return std::nullopt;
        }
        options.Faults.push_back(*fault);
    }
    std::set<int> seeded;
    for (const std::string& text : seedTexts) {
        // The file name may itself hold colons: only the first one separates.
        const auto colon = text.find(':');
        const auto com = ParseComPort(text.substr(0, colon));
        if (colon == std::string::npos || !com || colon + 1 == text.size()) {
            error = "--records needs COMn:FILE, not " + text;
            return std::nullopt;
        }
        if (!ports.count(*com)) {
            error = "records for " + ComPortName(*com) + ", which has no throttle";
            return std::nullopt;
        }
        if (!seeded.insert(*com).second) {
            error = "records for " + ComPortName(*com) + " are given twice";
            return std::nullopt;
        }
        options.Seeds.push_back({ *com, text.substr(colon + 1) });
    }
    return options;
}

} // namespace tvx
