// Faults the simulator injects into a port's replies: what can go wrong on
// a real line, on demand.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvx {

enum class FaultKind {
    Silent, // no reply
    BadSum, // reply with a wrong checksum
    Reject, // reply with byte 0 = 0 and a correct checksum
    Short, // only the first 10 reply bytes
    Late, // reply after 300 ms
    Stray, // 3 garbage bytes just before the reply
    Extra, // 3 garbage bytes just after the reply
    Unplug, // the device vanishes
    Replug, // the device vanishes and comes back on a new pseudo-terminal
};

const char* FaultKindName(FaultKind kind);

// "COMn:kind" (every request) or "COMn:kind@code:k" (only the k-th request
// with that command code, counted from when the fault was set, once).
struct FaultSpec {
    int ComNumber = 0;
    FaultKind Kind = FaultKind::Silent;
    int Code = 0; // 0: every request
    int Nth = 0;

    bool Always() const { return Code == 0; }
};

std::optional<FaultSpec> ParseFaultSpec(const std::string& text, std::string& error);

// The faults set on one port.
class FaultPlan {
public:
    void Add(const FaultSpec& spec);
    void Clear();
    bool Empty() const { return faults_.empty(); }

    // Counts one request with this command code and returns the faults that
    // act on its reply; a counted fault that fires is used up.
    std::vector<FaultKind> Take(int code);

private:
    struct Entry {
        FaultSpec Spec;
        int Seen = 0;
    };
    std::vector<Entry> faults_;
};

} // namespace tvx
