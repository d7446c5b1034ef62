#include "control_channel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

const char* const ControlChannel::TooLongMarker = "\x01too-long";

ControlChannel::~ControlChannel()
{
    Close();
}

bool ControlChannel::Open(const std::string& where, std::string& error)
{
    if (where == "-") {
        // Standard input stays blocking (its file description may be shared
        // with a terminal); one read per readable poll never blocks.
        fd_ = STDIN_FILENO;
        return true;
    }
    struct stat st { };
    if (lstat(where.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) {
        error = "control path " + where + " exists and is not a FIFO";
        return false;
    }
    if (mkfifo(where.c_str(), 0600) != 0 && errno != EEXIST) {
        error = "cannot create FIFO " + where + ": " + std::strerror(errno);
        return false;
    }
    fifoPath_ = where;
    fd_ = open(where.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0)
        keepOpenWriter_ = open(where.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || keepOpenWriter_ < 0) {
        error = "cannot open FIFO " + where + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

void ControlChannel::Close()
{
    if (fd_ > STDIN_FILENO)
        close(fd_);
    fd_ = -1;
    if (keepOpenWriter_ >= 0)
        close(keepOpenWriter_);
    keepOpenWriter_ = -1;
    if (!fifoPath_.empty())
        unlink(fifoPath_.c_str());
    fifoPath_.clear();
}

std::vector<std::string> ControlChannel::ReadLines()
{
    if (fd_ < 0)
        return {};
    char buffer[4096];
    ssize_t n;
    do {
        n = read(fd_, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // End of input (or an unreadable one): stop listening, keep simulating.
        if (fd_ > STDIN_FILENO)
            close(fd_);
        fd_ = -1;
    }
    if (n > 0)
        splitter_.Feed(buffer, static_cast<std::size_t>(n));
    std::vector<std::string> lines = splitter_.TakeLines();
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    return lines;
}

} // namespace tvx
