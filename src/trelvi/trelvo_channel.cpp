#include "trelvo_channel.h"

#include <QTimer>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <utility>

namespace tvx {

namespace {

constexpr int ReadChunk = 512;
// Trelvo counts a window silent for well over a second as frozen; these keep
// a healthy one far from that.
constexpr int AliveEveryMs = 100;
constexpr int AliveAtMostEveryMs = 80;

} // namespace

void TrelvoChannel::StartHeartbeat()
{
    if (!outputIsPipe_)
        return;
    auto* timer = new QTimer(this);
    timer->setInterval(AliveEveryMs);
    connect(timer, &QTimer::timeout, this, &TrelvoChannel::Alive);
    timer->start();
}

void TrelvoChannel::Alive()
{
    if (!outputIsPipe_ || (sinceAlive_.isValid() && sinceAlive_.elapsed() < AliveAtMostEveryMs))
        return;
    sinceAlive_.start();
    Send(AliveLine());
}

void TrelvoChannel::TakeStopRequests()
{
    for (const std::string& line : splitter_.TakeLines()) {
        if (ParseChannelLine(line).What == ChannelMessage::Kind::Stop && onStop_)
            onStop_();
    }
}

#ifdef Q_OS_WIN

namespace {

// Trelvo's stop requests are looked for this often; a drive window polls its
// throttle every 50 ms, so a request waits at most about one poll.
constexpr int InputCheckMs = 20;

bool IsPipe(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
}

} // namespace

TrelvoChannel::TrelvoChannel(std::function<void()> onStop, QObject* parent)
    : QObject(parent)
    , onStop_(std::move(onStop))
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    outputIsPipe_ = IsPipe(out);
    if (outputIsPipe_) {
        // A full pipe then refuses the line instead of blocking the window.
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(out, &mode, nullptr, nullptr);
    }
    if (IsPipe(GetStdHandle(STD_INPUT_HANDLE))) {
        // Anonymous pipes have no notification; a look now and then is cheap.
        auto* timer = new QTimer(this);
        timer->setInterval(InputCheckMs);
        connect(timer, &QTimer::timeout, this, &TrelvoChannel::ReadInput);
        timer->start();
    }
    StartHeartbeat();
}

void TrelvoChannel::Send(const std::string& line)
{
    if (!outputIsPipe_)
        return;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void TrelvoChannel::ReadInput()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    auto* timer = qobject_cast<QTimer*>(sender());
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
            // Trelvo has gone: nobody will ask again.
            if (timer)
                timer->stop();
            return;
        }
        if (available == 0)
            break;
        char buffer[ReadChunk];
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(ReadChunk);
        const DWORD want = available < chunk ? available : chunk;
        if (!ReadFile(in, buffer, want, &got, nullptr) || got == 0)
            break;
        splitter_.Feed(buffer, got);
    }
    TakeStopRequests();
}

#else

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

#endif

} // namespace tvx
