// What the simulator says on standard output (ready, the answers) and
// standard error, written so that the stop signals always get through.
#pragma once

#include <csignal>
#include <string>

namespace tvx {

// Writes the text to fd. The simulator holds SIGINT and SIGTERM back except
// while it waits, so a write that blocked on a full pipe (a reader that
// stopped reading) would keep it from ever hearing them: it waits for room
// with ppoll under waitMask instead and writes only as much as fits at once.
// False when `stop` was set meanwhile or the reader is gone.
bool WriteWhileRunning(
    int fd, const std::string& text, const volatile std::sig_atomic_t& stop, const sigset_t* waitMask);

} // namespace tvx
