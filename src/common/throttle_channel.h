// The line channel between Trelvo and each Trelvi it starts, over the pipes
// the process start gives anyway: on its standard output Trelvi says which
// throttle it drives and how it ended; on its standard input Trelvo asks it
// to stop its train. Plain ASCII, one message per line; a line that is not
// understood is ignored, so a Trelvi started by hand, with nobody on the
// other end, works as before.
#pragma once

#include "line_splitter.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// Trelvi to Trelvo: "drives <index> <com>" each time it opens a throttle's
// port, at start and after every switch.
std::string DrivesLine(int throttleIndex, int comPort);
// Trelvi to Trelvo as it ends through its own close: "end stopped" when the
// throttle answered the stop frame, "end unanswered" when it did not.
std::string EndLine(bool stopAnswered);
// Trelvo to Trelvi: do what the Esc key does.
std::string StopRequestLine();

struct ChannelMessage {
    enum class Kind { Unknown, Drives, EndStopped, EndUnanswered, Stop };
    Kind What = Kind::Unknown;
    int ThrottleIndex = 0; // Drives only: 0..16
    int ComPort = 0; // Drives only: 0..9999
};

// One line without its line end (a trailing CR is dropped). Anything not
// exactly one of the messages above, numbers out of range included, is
// Unknown.
ChannelMessage ParseChannelLine(std::string_view line);

// What Trelvo knows of one Trelvi it started: the throttle it drives now and
// whether that throttle has had an answered stop since. Until the process
// says otherwise it drives the throttle it was started for.
class ThrottleWatch {
public:
    ThrottleWatch(int startIndex, int startComPort);

    void Take(const ChannelMessage& message);

    int DrivenIndex() const { return drivenIndex_; }
    int DrivenComPort() const { return drivenComPort_; }
    // A throttle on a port may be running under this process's control and
    // has not answered a stop since it was chosen.
    bool StopOwed() const { return stopOwed_; }
    // Trelvo's own stop frame to the driven throttle was answered.
    void StopAnswered() { stopOwed_ = false; }

    enum class EndAction {
        None, // nothing is owed: the process stopped its train itself
        StopQuietly, // it ended through its close, but its stop went unanswered
        StopAndWarn, // it ended without its own stop: killed, crashed, aborted
    };
    // What Trelvo does for the throttle once the process has ended.
    EndAction ActionAtEnd() const;

private:
    int drivenIndex_;
    int drivenComPort_;
    bool stopOwed_;
    bool endedByClose_ = false;
};

} // namespace tvx
