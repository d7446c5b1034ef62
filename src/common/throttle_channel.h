// The line channel between Trelvo and each Trelvi it starts, over the pipes
// the process start gives anyway: on its standard output Trelvi says which
// throttle it drives and how it ended; on its standard input Trelvo asks it
// to stop its train. Plain ASCII, one message per line; a line that is not
// understood is ignored, so a Trelvi started by hand, with nobody on the
// other end, works as before.
#pragma once

#include "line_splitter.h"

#include <string>
#include <string_view>

namespace tvx {

// Trelvi to Trelvo: "drives <index> <com>" each time it opens a throttle's
// port, at start and after every switch.
std::string DrivesLine(int throttleIndex, int comPort);
// Trelvi to Trelvo as it ends through its own close: "end stopped" when the
// throttle answered the stop frame, "end unanswered" when it did not.
std::string EndLine(bool stopAnswered);
// Trelvi to Trelvo, at least every 250 ms while its event loop runs (nested
// loops included): "alive". A window that falls silent is frozen.
std::string AliveLine();
// Trelvi to Trelvo, as soon as it has taken a stop request: "stopping". The
// stop frame goes out at once, or right after the exchange on the line.
std::string StoppingLine();
// Trelvo to Trelvi: do what the Esc key does.
std::string StopRequestLine();

struct ChannelMessage {
    enum class Kind { Unknown, Drives, EndStopped, EndUnanswered, Alive, Stopping, Stop };
    Kind What = Kind::Unknown;
    int ThrottleIndex = 0; // Drives only: 0..16
    int ComPort = 0; // Drives only: 0..9999
};

// One line without its line end (a trailing CR is dropped). Anything not
// exactly one of the messages above, numbers out of range included, is
// Unknown.
ChannelMessage ParseChannelLine(std::string_view line);

} // namespace tvx
