// The simulator's command input: standard input or a FIFO, read line by line
// without blocking the event loop.
#pragma once

#include "line_splitter.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx {

class ControlChannel {
public:
    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // "-" reads standard input; any other path is created as a FIFO, or is
    // a FIFO of this user that nobody else may write; another user's FIFO
    // is refused.
    bool Open(const std::string& where, std::string& error);
    void Close();

    // -1 once standard input has reached its end (the simulator runs on).
    int Fd() const { return fd_; }

    // Reads what is waiting and returns the complete lines (without the
    // line end); a line longer than the limit comes back as one marker line.
    std::vector<std::string> ReadLines();

    static constexpr std::size_t MaxLineLength = 4096;
    static const char* const TooLongMarker;

private:
    int fd_ = -1;
    std::string fifoPath_; // the FIFO in use, removed on Close if still there
    dev_t fifoDevice_ = 0;
    ino_t fifoInode_ = 0;
    LineSplitter splitter_ { MaxLineLength, std::string(TooLongMarker) };
};

} // namespace tvx
