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
    // Whoever can write the FIFO commands the simulator (a dump writes files
    // with its rights), so only a FIFO of its own that nobody else may write
    // is used: one it makes now, or a stale one of its user.
    const bool made = mkfifo(where.c_str(), 0600) == 0;
    if (!made && errno != EEXIST) {
        error = "cannot create FIFO " + where + ": " + std::strerror(errno);
        return false;
    }
    struct stat named { };
    if (lstat(where.c_str(), &named) != 0 || !S_ISFIFO(named.st_mode)) {
        error = "control path " + where + " exists and is not a FIFO";
        return false;
    }
    if (named.st_uid != geteuid() || (named.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "control FIFO " + where + " belongs to another user or others may write it";
        return false;
    }
    // Read and write: it never blocks, and the simulator's own writer keeps
    // the FIFO from reporting end-of-file between writers.
    const int fd = open(where.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened { };
    if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        error = "cannot open FIFO " + where + (fd < 0 ? std::string(": ") + std::strerror(errno) : std::string());
        if (fd >= 0)
            close(fd);
        if (made)
            unlink(where.c_str());
        return false;
    }
    fd_ = fd;
    fifoPath_ = where;
    fifoDevice_ = opened.st_dev;
    fifoInode_ = opened.st_ino;
    return true;
}

void ControlChannel::Close()
{
    if (fd_ > STDIN_FILENO)
        close(fd_);
    fd_ = -1;
    // Only the FIFO it used, should somebody have put another in its place.
    struct stat named { };
    if (!fifoPath_.empty() && lstat(fifoPath_.c_str(), &named) == 0 && named.st_dev == fifoDevice_
        && named.st_ino == fifoInode_)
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
