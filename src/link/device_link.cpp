/*
 * Exchanges one request frame for one reply frame over a borrowed SerialPort, timed by a borrowed
 * Clock. SetPortNumber must come before OpenDevicePort, and Exchange reopens the port by that
 * number after a failure, so the next exchange starts on a fresh port. StopThrottleOnPort builds a
 * short-lived link for a single stop.
 */
#include "device_link.h"

#include "control_status.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tvx {

namespace {

class SteadyClock final : public Clock {
public:
    std::int64_t NowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace

Clock& SystemClock()
{
    // One steady clock shared by the whole program; DeviceLink callers can pass another Clock
    // instead.
    static SteadyClock clock;
    return clock;
}

std::string PortName(int portNumber)
{
    return "COM" + std::to_string(portNumber);
}

void NoteDeniedDevice(std::vector<PortDenial>& denials, const PortDenial& denial)
{
    if (denial.Device.empty())
        return;
    // Devices are compared by name only, so the first denial of a device is the one kept.
    for (const PortDenial& known : denials)
        if (known.Device == denial.Device)
            return;
    denials.push_back(denial);
}

void PortHints::Note(const PortDenial& denial, const std::string& stuckLock)
{
    NoteDeniedDevice(DeniedDevices, denial);
    if (!stuckLock.empty() && std::find(StuckLocks.begin(), StuckLocks.end(), stuckLock) == StuckLocks.end())
        StuckLocks.push_back(stuckLock);
}

DeviceLink::DeviceLink(SerialPort& port, int pollIntervalMs, Clock& clock)
    : port_(port)
    , clock_(clock)
    , pollIntervalMs_(pollIntervalMs)
{
}

bool DeviceLink::OpenDevicePort()
{
    // The port is closed first so every attempt starts from a closed port; while portNumber_ is
    // still 0 the port stays closed.
    port_.Close();
    if (portNumber_ <= 0)
        return false;
    return port_.Open(PortName(portNumber_));
}

bool DeviceLink::IsOpen() const
{
    return port_.IsOpen();
}

void DeviceLink::Close()
{
    port_.Close();
}

void DeviceLink::Reopen()
{
    port_.Close();
    OpenDevicePort();
}

LinkExchange DeviceLink::Exchange(LinkFrame request)
{
    LinkExchange exchange;
    if (!port_.IsOpen()) {
        exchange.Result = LinkResult::PortError;
        // This exchange is not retried; the reopen only prepares the next one.
        OpenDevicePort();
        return exchange;
    }
    SealFrame(request);
    // Drops bytes left over from an earlier, late reply so they cannot be taken as this one's
    // reply.
    port_.DiscardInput();
    if (!port_.Write(request.data(), FrameSize)) {
        // A write that fails is a line error: the next exchange starts on a fresh port.
        exchange.Result = LinkResult::PortError;
        Reopen();
        return exchange;
    }
    const std::int64_t start = clock_.NowMs();
    if (WhileAwaitingReply)
        WhileAwaitingReply();
    for (;;) {
        if (port_.BytesWaiting() >= FrameSize) {
            LinkFrame frame {};
            const int got = port_.Read(frame.data(), FrameSize);
            if (got != FrameSize || port_.TakeLineError()) {
                exchange.Result = LinkResult::PortError;
                Reopen();
                return exchange;
            }
            exchange.Reply = frame;
            if (frame[0] == 0)
                exchange.Result = LinkResult::Rejected;
            // Checked after the rejection test, so a rejected frame with a wrong checksum reports
            // BadChecksum.
            if (!ChecksumMatches(frame))
                exchange.Result = LinkResult::BadChecksum;
            return exchange;
        }
        if (clock_.NowMs() - start > ReplyTimeoutMs) {
            exchange.Result = LinkResult::NoReply;
            return exchange;
        }
        // Wakes as soon as bytes arrive, so a prompt reply is taken at once;
        // the polling interval only bounds how long one wait may last. The
        // last wait ends at the limit, so a longer interval (Trelvi's 5 ms)
        // does not stretch it: a reply at 201 ms counts, one at 202 ms not.
        const std::int64_t left = ReplyTimeoutMs + 1 - (clock_.NowMs() - start);
        // With the 5 ms interval and 198 ms elapsed, left is 3, so the wait ends at 201 ms; the
        // next pass checks for bytes before it checks the time, so a reply that came by then is
        // still taken.
        port_.WaitForData(static_cast<int>(left < pollIntervalMs_ ? left : pollIntervalMs_));
    }
}

LinkResult SendImmediateStop(DeviceLink& link)
{
    return link.Exchange(ImmediateStopRequest()).Result;
}

bool StopThrottleOnPort(SerialPort& port, Clock& clock, int comPort)
{
    DeviceLink link(port, TrelvoPollIntervalMs, clock);
    link.SetPortNumber(comPort);
    bool answered = false;
    if (link.OpenDevicePort())
        answered = SendImmediateStop(link) == LinkResult::Ok;
    // The port is closed whether or not the stop was answered.
    link.Close();
    return answered;
}

} // namespace tvx
