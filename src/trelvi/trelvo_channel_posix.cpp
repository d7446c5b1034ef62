// Trelvi's channel on POSIX systems: non-blocking pipes, read when the
// event loop sees data arrive.
#include "trelvo_channel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace tvx {

namespace {

bool IsPipe(int fd)
{
    struct stat status { };
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

void SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

TrelvoChannel::TrelvoChannel(std::function<void()> onStop, QObject* parent)
    : QObject(parent)
    , onStop_(std::move(onStop))
{
    // Both ends Trelvo handed over belong to this process alone, so making
    // them non-blocking touches nobody else.
    outputIsPipe_ = IsPipe(STDOUT_FILENO);
    if (outputIsPipe_) {
        // A reader that has gone must not end the process.
        ::signal(SIGPIPE, SIG_IGN);
        SetNonBlocking(STDOUT_FILENO);
    }
    if (IsPipe(STDIN_FILENO)) {
        SetNonBlocking(STDIN_FILENO);
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &TrelvoChannel::ReadInput);
    }
    StartHeartbeat();
}

void TrelvoChannel::Send(const std::string& line)
{
    if (!outputIsPipe_)
        return;
    // Shorter than the pipe's atomic size: written whole or not at all.
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line.data(), line.size());
}

void TrelvoChannel::ReadInput()
{
    for (;;) {
        char buffer[ReadChunk];
        const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            splitter_.Feed(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // Trelvo has gone: nobody will ask again.
            if (auto* notifier = qobject_cast<QSocketNotifier*>(sender()))
                notifier->setEnabled(false);
        }
        break;
    }
    TakeStopRequests();
}

} // namespace tvx
