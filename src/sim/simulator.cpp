/*
 * Serves throttles on pseudo-terminals from one poll loop. Run waits on every open master, the
 * control channel and the client watch. ReadPort turns incoming bytes into frames, ProcessFrame
 * answers them through the model and applies any faults planned for the request, and SendBurst
 * writes the reply at once or queues it. With --baud, requests wait in Arriving and reply bytes in
 * Paced until their byte times; RunDue releases what is due and NextDeadline bounds the next wait.
 * Unplug bumps Generation and empties a port's queues, so nothing read or planned before it is
 * served after it.
 */
#include "simulator.h"

#include "sim_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

// Sent ahead of the reply by a Stray fault; like ExtraBytes after it, these bytes go on the line
// but not into the log.
constexpr std::uint8_t StrayBytes[3] = { 0x55, 0xAA, 0x33 };
constexpr std::uint8_t ExtraBytes[3] = { 0x0F, 0xF0, 0x3C };
// The longest wait when nothing is due, so the loop still comes round once a second.
constexpr SimNanos IdleWait = 1000 * NanosPerMilli;
// A timed wake-up arrives tens of microseconds late, a large part of a byte
// time at 57600 baud; deadlines closer than this are met by polling without
// sleeping instead.
constexpr SimNanos SpinThreshold = 300 * 1000;

bool Has(const std::vector<FaultKind>& kinds, FaultKind kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

// Log stamps count from start_, and each port's model starts with the same moment.
Simulator::Simulator(SimOptions options, std::string assetDir)
    : options_(std::move(options))
    , assetDir_(std::move(assetDir))
    , start_(MonotonicNanos())
{
}

Simulator::~Simulator()
{
    // Closing here removes the links even when the caller never called Shutdown.
    Shutdown();
}

bool Simulator::Start(std::string& error)
{
    // An existing folder is reused.
    if (mkdir(options_.PortDir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create port folder " + options_.PortDir;
        return false;
    }
    // Log, then control, then ports: a failure returns at once, and the destructor closes what was
    // already opened.
    if (!options_.LogPath.empty() && !log_.Open(options_.LogPath, error))
        return false;
    if (!options_.ControlPath.empty() && !control_.Open(options_.ControlPath, error))
        return false;

    for (const ThrottleConfig& config : options_.Throttles) {
        auto port = std::make_unique<Port>(config, start_);
        port->LinkPath = options_.PortDir + "/" + port->Name;
        // Set before Open, because the watch takes effect from the next Open.
        port->Pty.SetClientWatch(&clientWatch_);
        ports_.push_back(std::move(port));
    }
    for (const RecordSeed& seed : options_.Seeds) {
        if (!LoadSeed(seed, error))
            return false;
    }
    for (const FaultSpec& fault : options_.Faults) {
        // ParseSimOptions keeps only faults whose port has a throttle, so with options it produced
        // the lookup always finds one.
        Port* port = FindPort(ComPortName(fault.ComNumber));
        // An unconditional unplug becomes the port's starting state rather than a planned fault.
        if (fault.Always() && fault.Kind == FaultKind::Unplug)
            port->StartUnplugged = true;
        else if (!(fault.Always() && fault.Kind == FaultKind::Replug))
            port->Faults.Add(fault); // a plain replug at start changes nothing
    }
    for (auto& port : ports_) {
        if (port->StartUnplugged) {
            std::remove(port->LinkPath.c_str()); // no stale link may pretend the device is there
            continue;
        }
        if (!port->Pty.Open(port->LinkPath, error))
            return false;
    }
    return true;
}

void Simulator::Shutdown()
{
    for (auto& port : ports_)
        port->Pty.Close();
    control_.Close();
}

Simulator::Port* Simulator::FindPort(const std::string& name)
{
    for (auto& port : ports_)
        if (port->Name == name)
            return port.get();
    return nullptr;
}

void Simulator::Log(const Port& port, bool request, const std::uint8_t* data, std::size_t size, SimNanos now)
{
    // Whole microseconds since the simulator was built.
    log_.Write((now - start_) / NanosPerMicro, port.Name, request, data, size);
}

void Simulator::Unplug(Port& port)
{
    port.Pty.Close();
    // ReadPort compares this counter to stop serving frames read before the unplug.
    ++port.Generation;
    // Drops any half-assembled frame, so bytes from before the unplug cannot join bytes from after
    // it.
    port.Assembler.Reset();
    port.Arriving.clear();
    port.Scheduled.clear();
    port.Paced.clear();
}

bool Simulator::Replug(Port& port, std::string& error)
{
    // Going through Unplug gives a fresh terminal, so clients see the device vanish and come back.
    Unplug(port);
    return port.Pty.Open(port.LinkPath, error);
}

void Simulator::TakeClientChanges()
{
    for (const auto& [id, delta] : clientWatch_.Take()) {
        for (auto& port : ports_) {
            // Only open ports are matched, because a closed port's watch id may no longer be its
            // own.
            if (port->Pty.IsOpen() && port->Pty.WatchId() == id)
                port->Pty.ClientsChanged(delta);
        }
    }
}

void Simulator::ReadPort(Port& port, SimNanos now)
{
    std::vector<ArrivedFrame> frames;
    std::uint8_t buffer[512];
    // Reads until nothing is waiting, so a whole burst is assembled before any frame of it is
    // served.
    for (;;) {
        const std::size_t n = port.Pty.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        port.Assembler.Feed(buffer, n, now, frames);
    }
    const int generation = port.Generation;
    for (ArrivedFrame& arrived : frames) {
        if (port.Generation != generation)
            return; // a fault unplugged the device halfway through a burst
        // Without --baud, each frame is answered at once with the read time.
        if (!options_.Baud) {
            ProcessFrame(port, arrived.Frame, now);
            continue;
        }
        // The request is there only once all 11 bytes have crossed the line.
        const SimNanos begin = std::max(arrived.FirstByte, port.ReceiveFree);
        // With the line busy until begin, a frame arrives FrameSize byte times later: 11 × 173611
        // ns ≈ 1.91 ms, so a second frame sent right behind it is due at about 3.82 ms.
        arrived.FirstByte = begin + FrameSize * ByteTimeNanos;
        port.ReceiveFree = arrived.FirstByte;
        port.Arriving.push_back(arrived);
    }
}

void Simulator::ProcessFrame(Port& port, const LinkFrame& frame, SimNanos now)
{
    // Logged before the answerable check, so unanswerable requests appear too.
    Log(port, true, frame.data(), frame.size(), now);
    if (!ThrottleModel::IsAnswerable(frame))
        return;
    // The model handles the request before the faults are taken, so its state moves on even when a
    // fault silences or unplugs the port.
    LinkFrame reply = port.Model.Handle(frame, now);
    // Faults are chosen by the request's first byte.
    const std::vector<FaultKind> faults = port.Faults.Take(frame[0]);
    if (Has(faults, FaultKind::Unplug)) {
        Unplug(port);
        return;
    }
    if (Has(faults, FaultKind::Replug)) {
        std::string error;
        // On failure the port stays closed and only standard error hears of it.
        if (!Replug(port, error))
            Say(STDERR_FILENO, "tvxsim: replug " + port.Name + " failed: " + error + "\n");
        return;
    }
    if (Has(faults, FaultKind::Silent))
        return;
    if (Has(faults, FaultKind::Reject)) {
        // Runs before BadSum, so that fault still corrupts the last byte of the resealed reply.
        reply[0] = 0;
        SealFrame(reply);
    }
    if (Has(faults, FaultKind::BadSum))
        reply[FrameSize - 1] ^= 0xFF;

    Burst burst;
    // Short drops the reply's last byte from both what is logged and what is sent.
    burst.Logged.assign(reply.begin(), reply.end() - (Has(faults, FaultKind::Short) ? 1 : 0));
    if (Has(faults, FaultKind::Stray))
        burst.Bytes.assign(std::begin(StrayBytes), std::end(StrayBytes));
    burst.Bytes.insert(burst.Bytes.end(), burst.Logged.begin(), burst.Logged.end());
    if (Has(faults, FaultKind::Extra))
        burst.Bytes.insert(burst.Bytes.end(), std::begin(ExtraBytes), std::end(ExtraBytes));

    // An adapter with a latency timer holds every short reply back.
    SimNanos delay = options_.LatencyMs * NanosPerMilli;
    if (Has(faults, FaultKind::Late))
        delay += LateReplyDelay;
    // The multimap keeps bursts with equal due times in insertion order.
    if (delay > 0)
        port.Scheduled.emplace(now + delay, std::move(burst));
    else
        SendBurst(port, std::move(burst), now);
}

void Simulator::SendBurst(Port& port, Burst burst, SimNanos now)
{
    // Logged when sent, not when scheduled, so the stamp includes any latency.
    Log(port, false, burst.Logged.data(), burst.Logged.size(), now);
    if (!options_.Baud) {
        port.Pty.Write(burst.Bytes.data(), burst.Bytes.size());
        return;
    }
    // Each byte has fully arrived one byte time after the one before.
    SimNanos at = std::max(now, port.SendFree);
    for (std::uint8_t byte : burst.Bytes) {
        at += ByteTimeNanos;
        port.Paced.emplace_back(at, byte);
    }
    port.SendFree = at;
}

void Simulator::RunDue(SimNanos now)
{
    for (auto& owned : ports_) {
        Port& port = *owned;
        // A closed port has nothing due, since Unplug emptied its queues.
        if (!port.Pty.IsOpen())
            continue;
        port.Assembler.Expire(now);
        while (!port.Arriving.empty() && port.Arriving.front().FirstByte <= now) {
            const LinkFrame frame = port.Arriving.front().Frame;
            port.Arriving.pop_front();
            // ProcessFrame may unplug the port and empty Arriving; the loop condition then ends
            // the loop.
            ProcessFrame(port, frame, now);
        }
        while (!port.Scheduled.empty() && port.Scheduled.begin()->first <= now) {
            Burst burst = std::move(port.Scheduled.begin()->second);
            port.Scheduled.erase(port.Scheduled.begin());
            SendBurst(port, std::move(burst), now);
        }
        std::vector<std::uint8_t> due;
        // Bytes queued in this same pass are due a byte time from now, so they wait for a later
        // pass.
        while (!port.Paced.empty() && port.Paced.front().first <= now) {
            due.push_back(port.Paced.front().second);
            port.Paced.pop_front();
        }
        // All due bytes go out in one write.
        if (!due.empty())
            port.Pty.Write(due.data(), due.size());
    }
}

SimNanos Simulator::NextDeadline(SimNanos now) const
{
    // The earliest deadline of any open port, but never later than IdleWait.
    SimNanos next = now + IdleWait;
    for (const auto& owned : ports_) {
        const Port& port = *owned;
        if (!port.Pty.IsOpen())
            continue;
        if (const auto expiry = port.Assembler.ExpiryTime())
            next = std::min(next, *expiry);
        if (!port.Arriving.empty())
            next = std::min(next, port.Arriving.front().FirstByte);
        if (!port.Scheduled.empty())
            next = std::min(next, port.Scheduled.begin()->first);
        if (!port.Paced.empty())
            next = std::min(next, port.Paced.front().first);
    }
    return next;
}

void Simulator::Say(int fd, const std::string& text)
{
    // Before Run has stored a flag, Say uses one that is never set.
    static const volatile std::sig_atomic_t NeverStopped = 0;
    WriteWhileRunning(fd, text, stop_ ? *stop_ : NeverStopped, waitMask_);
}

void Simulator::Run(const volatile std::sig_atomic_t& stop, const sigset_t* waitMask)
{
    // Kept so that Say, called while commands are handled, waits under the same flag and mask.
    stop_ = &stop;
    waitMask_ = waitMask;
    std::vector<pollfd> fds;
    std::vector<Port*> fdPorts;
    while (!stop) {
        SimNanos now = MonotonicNanos();
        RunDue(now);

        // Rebuilt on each pass, since ports open and close between passes.
        fds.clear();
        fdPorts.clear();
        for (auto& port : ports_) {
            if (port->Pty.IsOpen()) {
                fds.push_back({ port->Pty.MasterFd(), POLLIN, 0 });
                fdPorts.push_back(port.get());
            }
        }
        const bool listening = control_.Fd() >= 0;
        if (listening)
            fds.push_back({ control_.Fd(), POLLIN, 0 });
        // Layout: the masters first, the control channel right after them at index fdPorts.size(),
        // then the client watch.
        const std::size_t watchAt = fds.size();
        if (clientWatch_.Fd() >= 0)
            fds.push_back({ clientWatch_.Fd(), POLLIN, 0 });

        SimNanos wait = std::max<SimNanos>(0, NextDeadline(now) - now);
        // With --baud, waits under 300 µs become zero, so the loop polls without sleeping to meet
        // the byte times.
        if (options_.Baud && wait < SpinThreshold)
            wait = 0;
        const timespec timeout { static_cast<time_t>(wait / NanosPerSecond), static_cast<long>(wait % NanosPerSecond) };
        const int ready = ppoll(fds.data(), fds.size(), &timeout, waitMask);
        if (ready <= 0)
            continue; // timeout, or a signal: the loop condition decides

        // The time is taken again after the wait, so frames carry the time they were read.
        now = MonotonicNanos();
        for (std::size_t i = 0; i < fdPorts.size(); ++i)
            if (fds[i].revents & POLLIN)
                ReadPort(*fdPorts[i], now);
        if (watchAt < fds.size() && fds[watchAt].revents != 0)
            TakeClientChanges();
        if (listening && fds[fdPorts.size()].revents != 0) {
            for (const std::string& line : control_.ReadLines()) {
                // An answer may echo what was sent; a NUL or line break in it
                // would cut the answer or split it into two lines, and a reader
                // waiting for one whole line would wait for ever.
                std::string answer = HandleCommand(line);
                for (char& c : answer)
                    if (static_cast<unsigned char>(c) < 0x20)
                        c = '?';
                answer += '\n';
                Say(STDOUT_FILENO, answer);
            }
        }
    }
}

} // namespace tvx
