#include "throttle_control.h"

#include "control_status.h"
#include "device_link.h"
#include "dialogs.h"
#include "encoding.h"
#include "messages.h"
#include "qt_serial_port.h"
#include "stop_wait_window.h"
#include "throttle_launcher.h"
#include "throttle_process.h"
#include "throttle_registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tvx {

namespace {

// Opens the port for the stop (a port that does not open gets none) and
// closes it again. True when the device answered the stop.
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

void AddOnce(std::vector<int>& ports, int comPort)
{
    if (comPort > 0 && std::find(ports.begin(), ports.end(), comPort) == ports.end())
        ports.push_back(comPort);
}

} // namespace

QString ThrottleDesignation(const TrelvoState& state, int deviceIndex)
{
    if (deviceIndex >= 0 && deviceIndex < DeviceCount) {
        const std::string& name = state.DeviceTable[static_cast<std::size_t>(deviceIndex)].Name;
        if (!name.empty())
            return QLatin1Char('\'') + ShownText(name) + QLatin1Char('\'');
    }
    return QStringLiteral("Nr. %1").arg(deviceIndex);
}

void StartThrottleProgram(TrelvoState& state, Dialogs& dialogs, const ThrottleLauncher& launcher, QWidget* parent)
{
    if (state.NextDevice >= DeviceCount) {
        dialogs.Message(parent, WarningTitle, NoFurtherThrottleWindowText());
        return;
    }
    for (;;) {
        DeviceEntry& entry = state.DeviceTable[state.NextDevice];
        if (entry.ComPort > 0) {
            const int slotIndex = state.NextSlot < DeviceCount ? state.NextSlot : DeviceCount - 1;
            entry.Program
                = launcher.Start(state.NextDevice, entry.ComPort, state.ThrottleWindowSlots[slotIndex], state.WorkDir);
            // A failed start still uses up the device and the slot.
            ++state.NextDevice;
            ++state.NextSlot;
            if (!entry.Program) {
                dialogs.Message(parent, WarningTitle, ThrottleStartFailedText());
                return;
            }
            QPointer<QWidget> window(parent);
            QObject::connect(entry.Program.get(), &ThrottleProcess::EndedOnItsOwn, entry.Program.get(),
                [&state, &dialogs, window](
                    ThrottleProcess* process) { AfterThrottleEnded(state, dialogs, window, *process); });
            return;
        }
        ++state.NextDevice;
        if (state.NextDevice >= DeviceCount) {
            dialogs.Message(parent, WarningTitle, NoFurtherDeviceText());
            return;
        }
    }
}

void AfterThrottleEnded(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, ThrottleProcess& process)
{
    QtSerialPort port;
    AfterThrottleEnded(state, dialogs, parent, process, port, SystemClock());
}

void AfterThrottleEnded(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, ThrottleProcess& process,
    SerialPort& port, Clock& clock)
{
    ThrottleWatch& watch = process.Watch();
    const ThrottleWatch::EndAction action = watch.ActionAtEnd();
    if (action == ThrottleWatch::EndAction::None)
        return;
    // The stop first: the message waits for nobody.
    const bool answered = StopThrottleOnPort(port, clock, watch.DrivenComPort());
    if (answered)
        watch.StopAnswered();
    const QString designation = ThrottleDesignation(state, watch.DrivenIndex());
    // A hidden start window (a sub-window replaces it) is no place for the
    // box: it goes over whichever window the user works in.
    QWidget* owner = parent && parent->isVisible() ? parent : QApplication::activeWindow();
    if (action == ThrottleWatch::EndAction::StopAndWarn)
        dialogs.Notify(owner, WarningTitle, ThrottleEndedText(designation, answered));
    else if (!answered)
        dialogs.Notify(owner, WarningTitle, ThrottleNotStoppedText(designation));
}

int StopAllTrains(TrelvoState& state)
{
    int asked = 0;
    for (DeviceEntry& entry : state.DeviceTable) {
        if (entry.Program && entry.Program->RequestStop())
            ++asked;
    }
    return asked;
}

int CloseAllThrottles(TrelvoState& state)
{
    QtSerialPort port;
    return CloseAllThrottles(state, port);
}

int CloseAllThrottles(TrelvoState& state, SerialPort& port, Clock& clock)
{
    int found = 0;
    for (DeviceEntry& entry : state.DeviceTable) {
        if (!entry.Program)
            continue;
        ++found;
        // From here on this function looks after the throttle, not the watchdog.
        entry.Program->Disarm();
        // Politely first: each Trelvi stops the throttle it drives at this
        // moment and closes its port, as its close box would.
        entry.Program->RequestEnd();
    }
    if (found > 0) {
        StopWaitWindow waitWindow;
        waitWindow.ShowPainted();
        bool graceOver = false;
        waitWindow.Wait(clock, ThrottleReleaseWaitMs, [&](int waitedMs) {
            if (graceOver || waitedMs < ThrottleEndGraceMs)
                return;
            graceOver = true;
            for (DeviceEntry& entry : state.DeviceTable) {
                if (entry.Program)
                    entry.Program->Kill();
            }
        });
        // Each device a Trelvi was started for, then each throttle that a
        // Trelvi drove without having stopped it (killed after the grace,
        // switched to another throttle): every one once.
        std::vector<int> ports;
        // Every process has ended by now, and its last lines were read as it did.
        for (const DeviceEntry& entry : state.DeviceTable) {
            if (entry.Program && entry.ComPort > 0)
                AddOnce(ports, entry.ComPort);
        }
        for (const DeviceEntry& entry : state.DeviceTable) {
            if (entry.Program && entry.Program->Watch().StopOwed())
                AddOnce(ports, entry.Program->Watch().DrivenComPort());
        }
        for (int comPort : ports)
            StopThrottleOnPort(port, clock, comPort);
        for (DeviceEntry& entry : state.DeviceTable)
            entry.Program.reset();
        waitWindow.close();
    }
    state.NextDevice = 0;
    state.NextSlot = 0;
    state.SelectedDevice = 0;
    return found;
}

int EndOrphanedThrottles(const std::filesystem::path& workDir)
{
    QtSerialPort port;
    return EndOrphanedThrottles(ThrottleRegistryFolder(), workDir,
        ToPath(QFileInfo(FindTrelviProgram()).absoluteFilePath()), port, SystemClock());
}

int EndOrphanedThrottles(const std::filesystem::path& registryFolder, const std::filesystem::path& workDir,
    const std::filesystem::path& programName, SerialPort& port, Clock& clock)
{
    const std::vector<RegisteredThrottle> orphans
        = FindAbandonedThrottles(registryFolder, workDir, programName).Running;
    if (orphans.empty())
        return 0;
    for (const RegisteredThrottle& t : orphans)
        AskThrottleToEnd(t, programName);
    auto anyLeft = [&] {
        return std::any_of(orphans.begin(), orphans.end(),
            [&](const RegisteredThrottle& t) { return IsSameProcess(t.Pid, t.Started, programName); });
    };
    const std::int64_t begin = clock.NowMs();
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs)
        clock.SleepMs(10);
    for (const RegisteredThrottle& t : orphans)
        KillThrottle(t, programName);
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs + OrphanKillWaitMs)
        clock.SleepMs(10);
    std::vector<int> ports;
    for (const RegisteredThrottle& t : orphans)
        AddOnce(ports, t.ComPort);
    for (const RegisteredThrottle& t : orphans)
        for (const DrivenPort& p : t.Driven)
            AddOnce(ports, p.ComPort);
    for (int comPort : ports)
        StopThrottleOnPort(port, clock, comPort);
    for (const RegisteredThrottle& t : orphans)
        UnregisterThrottle(registryFolder, t.Pid);
    return static_cast<int>(orphans.size());
}

} // namespace tvx
