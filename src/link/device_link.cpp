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
    static SteadyClock clock;
    return clock;
}

std::string PortName(int portNumber)
{
    return "COM" + std::to_string(portNumber);
}

namespace {

// "a", "a und b", "a, b und c"
std::string Enumerate(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " und " : ", ";
        text += items[i];
    }
    return text;
}

} // namespace

std::string PortPermissionHint(const std::vector<PortDenial>& denials)
{
    if (denials.empty())
        return {};
    std::vector<std::string> devices;
    std::vector<std::string> groups; // quoted, each once
    std::vector<std::string> rootOnly;
    for (const PortDenial& denial : denials) {
        devices.push_back(denial.Device);
        if (denial.Group.empty()) {
            rootOnly.push_back(denial.Device);
            continue;
        }
        const std::string quoted = "\x84" + denial.Group + "\x93";
        if (std::find(groups.begin(), groups.end(), quoted) == groups.end())
            groups.push_back(quoted);
    }
    std::string text = "Keine Berechtigung f\xFCr " + Enumerate(devices) + ".";
    if (!groups.empty()) {
        text += std::string(" Nehmen Sie Ihren Benutzer in die Gruppe") + (groups.size() > 1 ? "n " : " ")
            + Enumerate(groups) + " auf und melden Sie sich danach neu an.";
    }
    // A device only root may open: joining a group does not help, and the
    // group root is no advice to give.
    if (!rootOnly.empty()) {
        text += groups.empty()
            ? std::string(" Das Zugriffsrecht kann Ihnen nur ein Administrator geben.")
            : " F\xFCr " + Enumerate(rootOnly) + " kann Ihnen nur ein Administrator das Zugriffsrecht geben.";
    }
    return text;
}

void NoteDeniedDevice(std::vector<PortDenial>& denials, const PortDenial& denial)
{
    if (denial.Device.empty())
        return;
    for (const PortDenial& known : denials)
        if (known.Device == denial.Device)
            return;
    denials.push_back(denial);
}

std::string PortLockHint(const std::vector<std::string>& lockFiles)
{
    if (lockFiles.empty())
        return {};
    const std::string list = Enumerate(lockFiles);
    if (lockFiles.size() == 1)
        return "Die Schnittstelle ist durch die Sperrdatei " + list
            + " blockiert, die nicht \xFC"
              "bernommen werden kann: Ein Administrator muss sie l\xF6schen.";
    return "Die Schnittstellen sind durch die Sperrdateien " + list
        + " blockiert, die nicht \xFC"
          "bernommen werden k\xF6nnen: Ein Administrator muss sie l\xF6schen.";
}

void PortHints::Note(const PortDenial& denial, const std::string& stuckLock)
{
    NoteDeniedDevice(DeniedDevices, denial);
    if (!stuckLock.empty() && std::find(StuckLocks.begin(), StuckLocks.end(), stuckLock) == StuckLocks.end())
        StuckLocks.push_back(stuckLock);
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

bool StopThrottleOnPort(SerialPort& port, Clock& clock, int comPort)
{
    DeviceLink link(port, TrelvoPollIntervalMs, clock);
    link.SetPortNumber(comPort);
    bool answered = false;
    if (link.OpenDevicePort())
        answered = SendImmediateStop(link) == LinkResult::Ok;
    link.Close();
    return answered;
}

} // namespace tvx
