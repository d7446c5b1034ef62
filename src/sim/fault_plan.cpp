/*
 * Turns "COMn:kind" and "COMn:kind@code:k" texts into FaultSpec values and keeps a port's faults
 * for FaultPlan::Take to hand out request by request. One name table serves both directions:
 * FaultKindName looks a kind up, and ParseFaultSpec looks a name up. Uncounted faults fire on
 * every request and stay; counted ones count only their own code and go once fired.
 */
#include "fault_plan.h"

#include "throttle_spec.h"

#include <array>
#include <utility>

namespace tvx {

namespace {

constexpr std::array<std::pair<FaultKind, const char*>, 9> KindNames = { {
    { FaultKind::Silent, "silent" },
    { FaultKind::BadSum, "badsum" },
    { FaultKind::Reject, "reject" },
    { FaultKind::Short, "short" },
    { FaultKind::Late, "late" },
    { FaultKind::Stray, "stray" },
    { FaultKind::Extra, "extra" },
    { FaultKind::Unplug, "unplug" },
    { FaultKind::Replug, "replug" },
} };

} // namespace

const char* FaultKindName(FaultKind kind)
{
    for (const auto& [k, name] : KindNames)
        if (k == kind)
            return name;
    // A kind missing from the table, such as an int cast to FaultKind, gets "?".
    return "?";
}

std::optional<FaultSpec> ParseFaultSpec(const std::string& text, std::string& error)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "fault \"" + text + "\" is not COMn:kind or COMn:kind@code:k";
        return std::nullopt;
    }
    FaultSpec spec;
    const auto port = ParseComPort(text.substr(0, colon));
    if (!port) {
        error = "bad port in fault \"" + text + "\"";
        return std::nullopt;
    }
    spec.ComNumber = *port;

    std::string rest = text.substr(colon + 1);
    const auto at = rest.find('@');
    // With no '@', at is npos and the whole rest is the kind name.
    const std::string kindName = rest.substr(0, at);
    bool known = false;
    for (const auto& [k, name] : KindNames) {
        if (kindName == name) {
            spec.Kind = k;
            known = true;
        }
    }
    if (!known) {
        error = "unknown fault kind \"" + kindName + "\"";
        return std::nullopt;
    }
    if (at == std::string::npos)
        return spec;

    const std::string trigger = rest.substr(at + 1);
    const auto sep = trigger.find(':');
    const auto code = ParseBoundedInt(trigger.substr(0, sep), 1, 5);
    // A trigger without ":k" leaves nth empty and is rejected; "COM3:late@2:5" gives code 2 and
    // count 5.
    const auto nth
        = (sep == std::string::npos) ? std::nullopt : ParseBoundedInt(trigger.substr(sep + 1), 1, 1000000000);
    if (!code || !nth) {
        error = "bad trigger \"@" + trigger + "\" (code 1 to 5, count from 1)";
        return std::nullopt;
    }
    spec.Code = *code;
    spec.Nth = *nth;
    return spec;
}

void FaultPlan::Add(const FaultSpec& spec)
{
    faults_.push_back({ spec, 0 });
}

void FaultPlan::Clear()
{
    faults_.clear();
}

std::vector<FaultKind> FaultPlan::Take(int code)
{
    std::vector<FaultKind> firing;
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (it->Spec.Always()) {
            firing.push_back(it->Spec.Kind);
            ++it;
        } else if (it->Spec.Code == code && ++it->Seen == it->Spec.Nth) {
            firing.push_back(it->Spec.Kind);
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    return firing;
}

} // namespace tvx
