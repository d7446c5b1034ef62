/*
 * Keeps one Window per started Trelvi in windows_, fed by Started and Heard. Ended, StopAll, Due
 * and CloseAllStops return GuardActions for the caller to carry out, and the caller reports each
 * StopPort outcome back through StopDone. A stop without a known outcome, or one that went
 * unanswered, sits in owed_ by port and is tied to the record pid that keeps it. WriteRecord
 * rewrites or removes that pid's registry record whenever what a window drove or owes changes.
 * Close all runs in this order: BeginCloseAll, the windows end, CloseAllStops, StopDone for each
 * stop, then ForgetWindows.
 */
#include "throttle_guard.h"

#include "stop_plan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tvx {

namespace {

using Say = GuardAction::Say;

GuardAction StopAction(int window, DrivenPort port, Say say)
{
    GuardAction a;
    a.What = GuardAction::Kind::StopPort;
    a.Window = window;
    a.Port = port;
    a.Report = say;
    return a;
}

GuardAction WindowAction(GuardAction::Kind what, int window)
{
    GuardAction a;
    a.What = what;
    a.Window = window;
    return a;
}

// Adds a stop for a port once.
void AddStop(std::vector<GuardAction>& actions, GuardAction stop)
{
    // Ports of zero or below are not real throttles. Duplicates are matched on ComPort alone, so
    // the first stop added for a port keeps its Window and Report. In Ended, this means the
    // Current stop with Say::Ended wins over a Driven entry for the same port.
    if (stop.Port.ComPort <= 0)
        return;
    for (const GuardAction& a : actions) {
        if (a.What == GuardAction::Kind::StopPort && a.Port.ComPort == stop.Port.ComPort)
            return;
    }
    actions.push_back(stop);
}

} // namespace

ThrottleGuard::ThrottleGuard(std::filesystem::path registryFolder, std::string workDir, RegisteredThrottle owner)
    : folder_(std::move(registryFolder))
    , workDir_(std::move(workDir))
    , owner_(std::move(owner))
{
}

bool ThrottleGuard::DrivenNow(int comPort) const
{
    // Only a running window's Current counts. A port that sits only in its Driven history is not
    // looked after by anyone.
    return std::any_of(windows_.begin(), windows_.end(),
        [comPort](const auto& w) { return w.second.Running && w.second.Current.ComPort == comPort; });
}

void ThrottleGuard::Started(int window, long pid, std::uint64_t started, int index, int com, std::int64_t now)
{
    Window w;
    w.Pid = pid;
    w.Started = started;
    w.StartIndex = index;
    w.StartCom = com;
    w.Current = { index, com };
    AddDrivenPort(w.Driven, w.Current);
    w.StartedAt = now;
    w.LastHeard = now;
    // Assigning by key replaces any earlier Window kept under the same id.
    windows_[window] = w;
    // Without a start time or a folder no record is kept, and WriteRecord then returns early for
    // this pid.
    if (started != 0 && !folder_.empty()) {
        RegisteredThrottle r = owner_;
        r.Pid = pid;
        r.Started = started;
        r.DeviceIndex = index;
        r.ComPort = com;
        r.Driven = w.Driven;
        r.WorkDir = workDir_;
        records_[pid] = r;
    }
    WriteRecord(pid);
    // The new window looks after its throttle now.
    const auto owed = owed_.find(com);
    // The earlier record no longer owes this port, so WriteRecord shrinks that record or removes
    // it.
    if (owed != owed_.end()) {
        const long recordPid = owed->second.RecordPid;
        owed_.erase(owed);
        WriteRecord(recordPid);
    }
}

void ThrottleGuard::Heard(int window, const ChannelMessage& message, std::int64_t now)
{
    const auto it = windows_.find(window);
    // Lines from unknown or ended windows change nothing.
    if (it == windows_.end() || !it->second.Running)
        return;
    Window& w = it->second;
    w.LastHeard = now;
    switch (message.What) {
    case ChannelMessage::Kind::Drives: {
        // Only a throttle of the device table: a stray line must not make
        // Trelvo open and stop a port no window was started for.
        if (devicePorts_[static_cast<std::size_t>(message.ThrottleIndex)] != message.ComPort)
            break;
        w.Current = { message.ThrottleIndex, message.ComPort };
        // These flags describe the window's own end stop of its Current throttle. A new Current
        // has not had such a stop, so both flags start over.
        w.EndedByClose = false;
        w.EndStopAnswered = false;
        const std::size_t known = w.Driven.size();
        AddDrivenPort(w.Driven, w.Current);
        // AddDrivenPort skips duplicates and stops adding at MaxDrivenPorts, so the record is
        // rewritten only when the list really grew.
        if (w.Driven.size() != known)
            WriteRecord(w.Pid);
        const auto owed = owed_.find(message.ComPort);
        if (owed != owed_.end()) {
            const long recordPid = owed->second.RecordPid;
            owed_.erase(owed);
            WriteRecord(recordPid);
        }
        break;
    }
    case ChannelMessage::Kind::Alive:
        // After the first Alive, Due measures silence against HeartbeatBoundMs instead of
        // StartBoundMs.
        w.Heard = true;
        break;
    case ChannelMessage::Kind::Stopping:
        // The window confirmed the stop, so Due no longer ends it as unconfirmed.
        w.StopAsked.reset();
        break;
    case ChannelMessage::Kind::EndStopped:
        w.EndedByClose = true;
        w.EndStopAnswered = true;
        break;
    case ChannelMessage::Kind::EndUnanswered:
        w.EndedByClose = true;
        w.EndStopAnswered = false;
        break;
    case ChannelMessage::Kind::Stop:
    case ChannelMessage::Kind::Unknown:
        break;
    }
}

std::vector<GuardAction> ThrottleGuard::Ended(int window, std::int64_t)
{
    std::vector<GuardAction> actions;
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.Running)
        return actions;
    Window& w = it->second;
    // Set first, so that DrivenNow below no longer counts this window's own Current.
    w.Running = false;
    // Close all plans these stops itself, in CloseAllStops.
    if (w.Closing)
        return actions;
    if (!w.EndStopAnswered) {
        // A window that reported its end stop unanswered gets only the unanswered message. One
        // that Due killed is reported Frozen, and any other end is reported as Ended.
        const Say say = w.EndedByClose ? Say::IfUnanswered : w.KillSent ? Say::Frozen : Say::Ended;
        AddStop(actions, StopAction(window, w.Current, say));
    }
    // The throttles it was switched away from: nobody can stop them from
    // the PC once it has gone, unless another window drives them now.
    for (const DrivenPort& p : w.Driven) {
        if (p.ComPort != w.Current.ComPort && !DrivenNow(p.ComPort))
            AddStop(actions, StopAction(window, p, Say::IfUnanswered));
    }
    // Owed from now until the outcome is known, so that the record keeps
    // them should this Trelvo end before the stops are out.
    for (const GuardAction& a : actions)
        owed_.emplace(a.Port.ComPort, Owed { a.Port.Index, w.Pid, INT64_MAX });
    // The window is no longer running, so its record now lists only the ports owed under its pid.
    WriteRecord(w.Pid);
    return actions;
}

std::vector<GuardAction> ThrottleGuard::StopAll(std::int64_t now)
{
    std::vector<GuardAction> actions;
    for (auto& [id, w] : windows_) {
        if (!w.Running || w.Closing)
            continue;
        actions.push_back(WindowAction(GuardAction::Kind::AskStop, id));
        if (!w.StopAsked)
            w.StopAsked = now;
    }
    // Second pass, after all the AskStop actions: every port a running window drove earlier. Each
    // window's Current is skipped by DrivenNow because the window itself is asked to stop it.
    for (const auto& [id, w] : windows_) {
        if (!w.Running || w.Closing)
            continue;
        for (const DrivenPort& p : w.Driven) {
            if (!DrivenNow(p.ComPort))
                AddStop(actions, StopAction(id, p, Say::IfUnanswered));
        }
    }
    for (const auto& [com, owed] : owed_) {
        if (!DrivenNow(com))
            AddStop(actions, StopAction(-1, { owed.Index, com }, Say::IfUnanswered));
    }
    return actions;
}

std::vector<GuardAction> ThrottleGuard::Due(std::int64_t now)
{
    std::vector<GuardAction> actions;
    for (auto& [id, w] : windows_) {
        if (!w.Running || w.Closing || w.KillSent)
            continue;
        // Example: last heard at 1000, now 7001: 6001 > 6000, so the window is frozen. Before any
        // Alive, the window has StartBoundMs from its start.
        const bool frozen = w.Heard ? now - w.LastHeard > HeartbeatBoundMs : now - w.StartedAt > StartBoundMs;
        const bool unconfirmed = w.StopAsked && now - *w.StopAsked > StopConfirmMs;
        if (frozen || unconfirmed) {
            // Marked so the window is killed only once. Its later Ended then reports Frozen.
            w.KillSent = true;
            actions.push_back(WindowAction(GuardAction::Kind::Kill, id));
        }
    }
    for (auto& [com, owed] : owed_) {
        // Stops that are in flight (NextTry INT64_MAX) are skipped. Example: unanswered at 5000
        // gives NextTry 6000; Due at 6000 retries, since 6000 > 6000 is false, and sets the next
        // try to 7000.
        if (owed.NextTry > now || DrivenNow(com))
            continue;
        owed.NextTry = now + StopRetryMs;
        // Retries report nothing, so a message is not repeated every second.
        AddStop(actions, StopAction(-1, { owed.Index, com }, Say::Nothing));
    }
    return actions;
}

void ThrottleGuard::StopDone(const GuardAction& stop, bool answered, std::int64_t now)
{
    const int com = stop.Port.ComPort;
    const auto window = windows_.find(stop.Window);
    const auto owed = owed_.find(com);
    // The owed entry's record pid comes first. A fresh stop falls back to its window's pid. Stops
    // for window -1 with nothing owed leave 0, which WriteRecord ignores.
    long recordPid = owed != owed_.end() ? owed->second.RecordPid : 0;
    if (recordPid == 0 && window != windows_.end())
        recordPid = window->second.Pid;
    if (answered || DrivenNow(com)) {
        // Stopped, or a window drives it now and looks after it.
        if (owed != owed_.end())
            owed_.erase(owed);
    } else {
        // owed_[com] creates or updates the entry, so a failed stop is retried StopRetryMs after
        // this outcome.
        Owed& o = owed_[com];
        o.Index = stop.Port.Index;
        o.RecordPid = recordPid;
        o.NextTry = now + StopRetryMs;
    }
    switch (stop.Report) {
    case Say::Ended:
        // Ended and Frozen are reported whatever the outcome, with whether Trelvo's stop was
        // answered.
        losses_.push_back({ ThrottleLoss::Kind::Ended, stop.Port.Index, answered });
        break;
    case Say::Frozen:
        losses_.push_back({ ThrottleLoss::Kind::Frozen, stop.Port.Index, answered });
        break;
    case Say::IfUnanswered:
        if (!answered)
            losses_.push_back({ ThrottleLoss::Kind::NotStopped, stop.Port.Index, false });
        break;
    case Say::Nothing:
        break;
    }
    WriteRecord(recordPid);
}

std::vector<ThrottleLoss> ThrottleGuard::TakeLosses()
{
    // Returns the gathered losses and leaves the list empty for the next call.
    return std::exchange(losses_, {});
}

std::vector<int> ThrottleGuard::BeginCloseAll()
{
    std::vector<int> running;
    for (auto& [id, w] : windows_) {
        // Every window is marked, including those already ended. Ended then owes nothing, and
        // StopAll and Due skip them all.
        w.Closing = true;
        if (w.Running)
            running.push_back(id);
    }
    return running;
}

std::vector<GuardAction> ThrottleGuard::CloseAllStops()
{
    // The same plan as for an earlier Trelvo's windows; here each window's
    // own stop at its end is known, and what is still owed comes last.
    std::vector<EndedWindow> ended;
    std::vector<int> ids;
    // Ended windows are still in windows_ until ForgetWindows, so they take part in the plan too.
    for (const auto& [id, w] : windows_) {
        ended.push_back({ { w.StartIndex, w.StartCom }, w.Driven, w.Current, w.EndStopAnswered });
        ids.push_back(id);
    }
    std::vector<DrivenPort> owed;
    for (const auto& [com, o] : owed_)
        owed.push_back({ o.Index, com });
    std::vector<GuardAction> actions;
    for (const PlannedStop& s : StopsOwed(ended, owed))
        actions.push_back(
            StopAction(s.Window < 0 ? -1 : ids[static_cast<std::size_t>(s.Window)], s.Port, Say::IfUnanswered));
    // Owed until the outcome is known, as at a window's own end.
    for (const GuardAction& a : actions) {
        const auto window = windows_.find(a.Window);
        owed_.emplace(
            a.Port.ComPort, Owed { a.Port.Index, window == windows_.end() ? 0 : window->second.Pid, INT64_MAX });
    }
    return actions;
}

void ThrottleGuard::ForgetWindows()
{
    // The pids are gathered before clearing, so each WriteRecord afterwards finds no running
    // window. It then writes only what that pid still owes, or removes the record.
    std::vector<long> pids;
    for (const auto& [id, w] : windows_)
        pids.push_back(w.Pid);
    windows_.clear();
    for (long pid : pids)
        WriteRecord(pid);
}

void ThrottleGuard::Adopt(const RegisteredThrottle& record, const std::vector<DrivenPort>& owed, std::int64_t now)
{
    RegisteredThrottle r = record;
    // The record now names this Trelvo as its owner, so a later Trelvo's FindAbandonedThrottles
    // skips it while this one runs.
    r.OwnerPid = owner_.OwnerPid;
    r.OwnerStarted = owner_.OwnerStarted;
    r.Host = owner_.Host;
    r.BootId = owner_.BootId;
    records_[r.Pid] = r;
    for (const DrivenPort& p : owed) {
        if (p.ComPort > 0 && !DrivenNow(p.ComPort))
            owed_[p.ComPort] = { p.Index, r.Pid, now + StopRetryMs };
    }
    WriteRecord(r.Pid);
}

void ThrottleGuard::WriteRecord(long pid)
{
    const auto record = records_.find(pid);
    if (pid == 0 || record == records_.end())
        return;
    const auto window = std::find_if(
        windows_.begin(), windows_.end(), [pid](const auto& w) { return w.second.Pid == pid && w.second.Running; });
    std::vector<DrivenPort> ports;
    if (window != windows_.end()) {
        ports = window->second.Driven;
    } else {
        for (const auto& [com, owed] : owed_) {
            if (owed.RecordPid == pid)
                AddDrivenPort(ports, { owed.Index, com });
        }
    }
    // No running window and nothing owed: the file and both maps forget this pid.
    if (ports.empty() && window == windows_.end()) {
        UnregisterThrottle(folder_, pid);
        records_.erase(record);
        written_.erase(pid);
        return;
    }
    // A stop tried again every second changes nothing on the disk.
    if (record->second.Driven == ports && written_.count(pid) != 0)
        return;
    record->second.Driven = ports;
    // A failed write leaves the pid out of written_, so the next call writes again even when
    // nothing changed.
    if (RegisterThrottle(folder_, record->second))
        written_.insert(pid);
}

bool ThrottleGuard::IsRunning(int window) const
{
    const auto it = windows_.find(window);
    return it != windows_.end() && it->second.Running;
}

DrivenPort ThrottleGuard::Current(int window) const
{
    const auto it = windows_.find(window);
    // An unknown window gives a default DrivenPort.
    return it == windows_.end() ? DrivenPort {} : it->second.Current;
}

std::vector<DrivenPort> ThrottleGuard::Driven(int window) const
{
    const auto it = windows_.find(window);
    return it == windows_.end() ? std::vector<DrivenPort> {} : it->second.Driven;
}

std::vector<DrivenPort> ThrottleGuard::OwedPorts() const
{
    std::vector<DrivenPort> ports;
    for (const auto& [com, owed] : owed_)
        ports.push_back({ owed.Index, com });
    return ports;
}

std::vector<int> ThrottleGuard::RunningWindows() const
{
    std::vector<int> running;
    for (const auto& [id, w] : windows_) {
        if (w.Running)
            running.push_back(id);
    }
    return running;
}

} // namespace tvx
