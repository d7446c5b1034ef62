// The status query of the connect window's search and check: one request,
// one fixed wait, no retry.
#pragma once

#include "link_frame.h"
#include "serial_port.h"

#include <string>

namespace tvx {

// The one wait for the reply; the search takes this long per existing port.
constexpr int ProbeWaitMs = 50;

enum class ProbeOutcome {
    NoPort, // the port did not open (missing, or not ours to open)
    Busy, // the port did not open: a running program holds it, or a lock that cannot be taken over
    Silent, // fewer than 11 bytes after the wait
    Reply, // 11 bytes with a matching checksum (byte 0 not tested)
    BadReply, // 11 bytes with a wrong checksum
};

struct ProbeResult {
    ProbeOutcome Outcome = ProbeOutcome::NoPort;
    LinkFrame Reply {}; // valid for Reply and BadReply
    PortDenial DeniedDevice; // NoPort because this user may not open it
    std::string StuckLock; // Busy because of this lock, which cannot be taken over
};

// Opens "COM<portNumber>", sends the status query, waits ProbeWaitMs once and
// reads one reply if it is complete; closes the port before returning. A
// port that does not open costs no wait.
ProbeResult ProbeDevice(SerialPort& port, Clock& clock, int portNumber);

} // namespace tvx
