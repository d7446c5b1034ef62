#include "throttle_control.h"

#include "control_status.h"
#include "device_link.h"
#include "dialogs.h"
#include "encoding.h"
#include "messages.h"
#include "stop_wait_window.h"
#include "system_serial_port.h"
#include "throttle_launcher.h"
#include "throttle_registry_platform.h"
#include "throttle_watcher.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tvx {

namespace {

std::array<int, DeviceCount> DevicePorts(const TrelvoState& state)
{
    std::array<int, DeviceCount> ports {};
    for (std::size_t i = 0; i < ports.size(); ++i)
        ports[i] = state.DeviceTable[i].ComPort;
    return ports;
}

QString LossText(const TrelvoState& state, const ThrottleLoss& loss)
{
    const QString designation = ThrottleDesignation(state, loss.Index);
    switch (loss.What) {
    case ThrottleLoss::Kind::Ended:
        return ThrottleEndedText(designation, loss.Stopped);
    case ThrottleLoss::Kind::Frozen:
        return ThrottleFrozenText(designation, loss.Stopped);
    case ThrottleLoss::Kind::NotStopped:
        break;
    }
    return ThrottleNotStoppedText(designation);
}

// A hidden start window (a sub-window replaces it) is no place for a
// message: it goes over whichever window the user works in.
QWidget* MessageOwner(QWidget* parent)
{
    return parent && parent->isVisible() ? parent : QApplication::activeWindow();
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

ThrottleWatcher& Watcher(TrelvoState& state)
{
    if (!state.Throttles)
        state.Throttles = std::make_shared<ThrottleWatcher>(state.WorkDir);
    return *state.Throttles;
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
            ThrottleWatcher& watcher = Watcher(state);
            QPointer<QWidget> window(parent);
            watcher.SetLossReporter([&state, &dialogs, window](const std::vector<ThrottleLoss>& losses) {
                ReportLosses(state, dialogs, window, losses);
            });
            entry.Program = launcher.Start(watcher, state.NextDevice, entry.ComPort,
                state.ThrottleWindowSlots[slotIndex], state.WorkDir, DevicePorts(state));
            // A failed start still uses up the device and the slot.
            ++state.NextDevice;
            ++state.NextSlot;
            if (!entry.Program)
                dialogs.Message(parent, WarningTitle, ThrottleStartFailedText());
            return;
        }
        ++state.NextDevice;
        if (state.NextDevice >= DeviceCount) {
            dialogs.Message(parent, WarningTitle, NoFurtherDeviceText());
            return;
        }
    }
}

void ReportLosses(
    const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const std::vector<ThrottleLoss>& losses, bool modal)
{
    if (losses.empty())
        return;
    QStringList texts;
    for (const ThrottleLoss& loss : losses)
        texts << LossText(state, loss);
    const QString text = texts.join(QStringLiteral("\n\n"));
    if (modal)
        dialogs.Message(MessageOwner(parent), WarningTitle, text);
    else
        dialogs.Notify(MessageOwner(parent), WarningTitle, text);
}

int StopAllTrains(TrelvoState& state)
{
    int asked = 0;
    for (const DeviceEntry& entry : state.DeviceTable) {
        if (entry.Program && entry.Program->IsRunning())
            ++asked;
    }
    if (state.Throttles)
        state.Throttles->StopAll();
    return asked;
}

int CloseAllThrottles(TrelvoState& state, Clock& clock, std::vector<ThrottleLoss>* unanswered)
{
    int found = 0;
    for (const DeviceEntry& entry : state.DeviceTable) {
        if (entry.Program)
            ++found;
    }
    if (found > 0) {
        ThrottleWatcher& watcher = Watcher(state);
        // Politely first, then by force after the grace: the watcher's own
        // thread keeps that time.
        watcher.BeginCloseAll();
        StopWaitWindow waitWindow;
        waitWindow.ShowPainted();
        waitWindow.Wait(clock, ThrottleReleaseWaitMs, {});
        std::vector<ThrottleLoss> losses = watcher.FinishCloseAll();
        for (DeviceEntry& entry : state.DeviceTable)
            entry.Program.reset();
        waitWindow.close();
        if (unanswered)
            *unanswered = std::move(losses);
        else
            watcher.Report(losses);
    }
    state.NextDevice = 0;
    state.NextSlot = 0;
    state.SelectedDevice = 0;
    return found;
}

RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& workDir)
{
    SystemSerialPort port;
    return RecoverAbandonedThrottles(
        ThrottleRegistryFolder(), workDir, ToPath(FindTrelviProgram()), port, SystemClock());
}

RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock)
{
    RecoveryReport report;
    const AbandonedThrottles found = FindAbandonedThrottles(registryFolder, workDir, program);
    const std::vector<RegisteredThrottle>& running = found.Running;
    for (const RegisteredThrottle& t : running)
        AskThrottleToEnd(t, program);
    auto anyLeft = [&] {
        return std::any_of(running.begin(), running.end(),
            [&](const RegisteredThrottle& t) { return IsSameProcess(t.Pid, t.Started, program); });
    };
    const std::int64_t begin = clock.NowMs();
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs)
        clock.SleepMs(10);
    // Frozen ones do not take the polite end; a zombie has ended.
    for (const RegisteredThrottle& t : running)
        KillThrottle(t, program);
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs + OrphanKillWaitMs)
        clock.SleepMs(10);

    report.Records = running;
    report.Records.insert(report.Records.end(), found.Ended.begin(), found.Ended.end());
    std::vector<DrivenPort> ports;
    for (const RegisteredThrottle& t : report.Records) {
        AddDrivenPort(ports, { t.DeviceIndex, t.ComPort });
        for (const DrivenPort& p : t.Driven)
            AddDrivenPort(ports, p);
    }
    std::vector<int> done;
    for (const DrivenPort& p : ports) {
        if (std::find(done.begin(), done.end(), p.ComPort) != done.end())
            continue;
        done.push_back(p.ComPort);
        (StopThrottleOnPort(port, clock, p.ComPort) ? report.Stopped : report.Unreached).push_back(p);
    }
    return report;
}

void ReportRecovery(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const RecoveryReport& report)
{
    if (!report.Found())
        return;
    QStringList stopped;
    QStringList unreached;
    for (const DrivenPort& p : report.Stopped)
        stopped << ThrottleDesignation(state, p.Index);
    for (const DrivenPort& p : report.Unreached)
        unreached << ThrottleDesignation(state, p.Index);
    dialogs.Notify(parent, WarningTitle, RecoveredThrottlesText(stopped, unreached));
}

void ForgetRecovered(
    const std::filesystem::path& registryFolder, const RecoveryReport& report, ThrottleWatcher& watcher)
{
    for (const RegisteredThrottle& t : report.Records)
        UnregisterThrottle(registryFolder, t.Pid);
    if (!report.Unreached.empty() && !report.Records.empty())
        watcher.Adopt(report.Records.front(), report.Unreached);
}

} // namespace tvx
