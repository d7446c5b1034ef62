// The simulator's command input: standard input or a FIFO, read line by line
// without blocking the event loop.
#pragma once

#include "line_splitter.h"

#include <string>
#include <vector>

namespace tvx {

class ControlChannel {
public:
    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // "-" reads standard input; any other path is created as a FIFO.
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
    int keepOpenWriter_ = -1; // keeps the FIFO from reporting end-of-file between writers
    std::string fifoPath_;
    LineSplitter splitter_ { MaxLineLength, std::string(TooLongMarker) };
};

} // namespace tvx
