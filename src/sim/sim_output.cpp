#include "sim_output.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace tvx {

namespace {

// A pipe that reports room takes at least this much at once without
// blocking, and so does a terminal.
constexpr std::size_t ChunkBytes = 128;

} // namespace

bool WriteWhileRunning(
    int fd, const std::string& text, const volatile std::sig_atomic_t& stop, const sigset_t* waitMask)
{
    std::size_t done = 0;
    while (done < text.size()) {
        if (stop)
            return false;
        pollfd p { fd, POLLOUT, 0 };
        const int ready = ppoll(&p, 1, nullptr, waitMask);
        if (ready < 0 && errno == EINTR)
            continue; // a signal: the check above decides
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
        const ssize_t n = write(fd, text.data() + done, std::min(ChunkBytes, text.size() - done));
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace tvx
