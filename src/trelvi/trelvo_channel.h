// Trelvi's end of the line channel to Trelvo: lines out on the standard
// output, stop requests in on the standard input. Only pipes count (Trelvo
// starts Trelvi with pipes); on a terminal, or with nothing attached, the
// channel stays silent and deaf, so a Trelvi started by hand works as before.
#pragma once

#include "throttle_channel.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <string>

namespace tvx {

class TrelvoChannel final : public QObject {
    Q_OBJECT
public:
    // onStop runs from the event loop for each "stop" line.
    explicit TrelvoChannel(std::function<void()> onStop, QObject* parent = nullptr);

    // Writes one whole line, never blocking: a line that cannot be written at
    // once (nobody reads, the reader is gone) is dropped.
    void Send(const std::string& line);
    // Tells Trelvo that this window is alive, unless it did a moment ago.
    // A timer of the channel's own does it every 100 ms in whatever event
    // loop runs (the editor's and the message boxes' too); each poll does it
    // as well, so a long exchange does not stretch the gap.
    void Alive();

private:
    static constexpr int ReadChunk = 512;

    // The constructor, Send and ReadInput are each platform's own
    // (trelvo_channel_posix.cpp, trelvo_channel_windows.cpp).
    // Reads what has arrived, then TakeStopRequests.
    void ReadInput();
    // Runs onStop for each complete "stop" line read so far.
    void TakeStopRequests();

    // Starts the timer that says "alive" (only when Trelvo listens).
    void StartHeartbeat();

    std::function<void()> onStop_;
    LineSplitter splitter_;
    bool outputIsPipe_ = false;
    QElapsedTimer sinceAlive_;
};

} // namespace tvx
