#include "trelvo_channel.h"

#include <QTimer>

namespace tvx {

namespace {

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

} // namespace tvx
