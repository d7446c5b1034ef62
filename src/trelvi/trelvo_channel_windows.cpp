// Trelvi's channel on Windows: anonymous pipes, looked at by a timer.
#include "trelvo_channel.h"

#include <QTimer>

#include <windows.h>

#include <utility>

namespace tvx {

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

} // namespace tvx
