#include "device_link.h"

#include "control_status.h"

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
    static SteadyClock clock;
    return clock;
}

std::string PortName(int portNumber)
{
    return "COM" + std::to_string(portNumber);
}

std::string PortPermissionHint(const std::vector<std::string>& devices)
{
    if (devices.empty())
        return {};
    std::string list;
    for (const std::string& device : devices)
        list += (list.empty() ? "" : ", ") + device;
    return "Keine Berechtigung f\xFCr " + list + ": Benutzer der Gruppe 'dialout' hinzuf\xFCgen und neu anmelden.";
}

void NoteDeniedDevice(std::vector<std::string>& devices, const std::string& device)
{
    if (device.empty())
        return;
    for (const std::string& known : devices)
        if (known == device)
            return;
    devices.push_back(device);
}

std::string PortLockHint(const std::vector<std::string>& lockFiles)
{
    if (lockFiles.empty())
        return {};
    std::string list;
    for (const std::string& file : lockFiles)
        list += (list.empty() ? "" : ", ") + file;
    if (lockFiles.size() == 1)
        return "Die Schnittstelle ist durch die Sperrdatei " + list
            + " blockiert, die nicht \xFC"
              "bernommen werden kann: Ein Administrator muss sie l\xF6schen.";
    return "Die Schnittstellen sind durch die Sperrdateien " + list
        + " blockiert, die nicht \xFC"
          "bernommen werden k\xF6nnen: Ein Administrator muss sie l\xF6schen.";
}

void PortHints::Note(const std::string& deniedDevice, const std::string& stuckLock)
{
    NoteDeniedDevice(DeniedDevices, deniedDevice);
    NoteDeniedDevice(StuckLocks, stuckLock); // the same rule: once each, "" ignored
}

std::string PortHints::Text() const
{
    const std::string denied = PortPermissionHint(DeniedDevices);
    const std::string locks = PortLockHint(StuckLocks);
    return denied.empty() || locks.empty() ? denied + locks : denied + " " + locks;
}

DeviceLink::DeviceLink(SerialPort& port, int pollIntervalMs, Clock& clock)
    : port_(port)
    , clock_(clock)
    , pollIntervalMs_(pollIntervalMs)
{
}

bool DeviceLink::OpenDevicePort()
{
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
        OpenDevicePort();
        return exchange;
    }
    SealFrame(request);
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
        port_.WaitForData(static_cast<int>(left < pollIntervalMs_ ? left : pollIntervalMs_));
    }
}

LinkResult SendImmediateStop(DeviceLink& link)
{
    return link.Exchange(ImmediateStopRequest()).Result;
}

} // namespace tvx
