/*
 * Runs the Trelvi processes of a session: it starts one per device through the launcher and stops
 * or closes them all through a ThrottleWatcher that ThrottleProcesses creates on first need. Lost
 * throttles and recovered leftovers become warning texts. Each device entry's Program marks a
 * started throttle. Closing all clears these and resets the next device, slot and selection.
 */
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
#include "throttle_slots.h"
#include "throttle_watcher.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tvx {

namespace {

// A snapshot of every device's COM port, indexed by device, handed to each throttle the launcher
// starts.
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
    // An index outside 0..DeviceCount-1, or a device with an empty name, is shown by number.
    // Unnamed index 3 gives "Nr. 3"; a named device gives its name in single quotes.
    if (deviceIndex >= 0 && deviceIndex < DeviceCount) {
        const std::string& name = state.DeviceTable[static_cast<std::size_t>(deviceIndex)].Name;
        if (!name.empty())
            return QLatin1Char('\'') + ShownText(name) + QLatin1Char('\'');
    }
    return QStringLiteral("Nr. %1").arg(deviceIndex);
}

ThrottleProcesses::ThrottleProcesses(TrelvoState& state)
    : state_(state)
{
}

ThrottleProcesses::~ThrottleProcesses() = default;

void ThrottleProcesses::End()
{
    // The Program pointers are cleared before the watcher goes. The next Watcher() call then makes
    // a fresh watcher.
    for (DeviceEntry& entry : state_.DeviceTable)
        entry.Program = nullptr;
    watcher_.reset();
}

ThrottleWatcher& ThrottleProcesses::Watcher()
{
    if (!watcher_)
        watcher_ = std::make_unique<ThrottleWatcher>(state_.WorkDir);
    return *watcher_;
}

void StartThrottleProgram(
    ThrottleProcesses& throttles, Dialogs& dialogs, const ThrottleLauncher& launcher, QWidget* parent)
{
    TrelvoState& state = throttles.State();
    // TakeNextThrottle decides whether a window slot and a device are free. If either is short,
    // the user is warned and nothing starts.
    const NextThrottle next = TakeNextThrottle(state);
    switch (next.What) {
    case NextThrottle::Kind::NoFurtherWindow:
        dialogs.Message(parent, WarningTitle, NoFurtherThrottleWindowText());
        return;
    case NextThrottle::Kind::NoFurtherDevice:
        dialogs.Message(parent, WarningTitle, NoFurtherDeviceText());
        return;
    case NextThrottle::Kind::Start:
        break;
    }
    DeviceEntry& entry = state.DeviceTable[static_cast<std::size_t>(next.Device)];
    ThrottleWatcher& watcher = throttles.Watcher();
    // The reporter is kept by the watcher and can run later. QPointer then yields null for a
    // destroyed window, and MessageOwner falls back to the active window. state and dialogs are
    // captured by reference.
    QPointer<QWidget> window(parent);
    watcher.SetLossReporter([&state, &dialogs, window](const std::vector<ThrottleLoss>& losses) {
        ReportLosses(state, dialogs, window, losses);
    });
    // A null program means the launch failed. The entry stays empty and a warning follows.
    entry.Program = launcher.Start(watcher, next.Device, entry.ComPort,
        state.ThrottleWindowSlots[static_cast<std::size_t>(next.Slot)], state.WorkDir, DevicePorts(state));
    if (!entry.Program)
        dialogs.Message(parent, WarningTitle, ThrottleStartFailedText());
}

void ReportLosses(
    const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const std::vector<ThrottleLoss>& losses, bool modal)
{
    // With no losses there is no message. Several losses become one text, separated by blank
    // lines.
    if (losses.empty())
        return;
    QStringList texts;
    for (const ThrottleLoss& loss : losses)
        texts << LossText(state, loss);
    const QString text = texts.join(QStringLiteral("\n\n"));
    // modal uses Message, so closeEvent's warning is read before the program ends. The other path
    // uses Notify.
    if (modal)
        dialogs.Message(MessageOwner(parent), WarningTitle, text);
    else
        dialogs.Notify(MessageOwner(parent), WarningTitle, text);
}

int StopAllTrains(ThrottleProcesses& throttles)
{
    // Counts running programs for the caller. The stop itself is sent only when a watcher was
    // already started.
    int asked = 0;
    for (const DeviceEntry& entry : throttles.State().DeviceTable) {
        if (entry.Program && entry.Program->IsRunning())
            ++asked;
    }
    if (ThrottleWatcher* watcher = throttles.Started())
        watcher->StopAll();
    return asked;
}

int CloseAllThrottles(ThrottleProcesses& throttles, Clock& clock, std::vector<ThrottleLoss>* unanswered)
{
    TrelvoState& state = throttles.State();
    // Counts every entry with a Program, running or not. When there are none, the watcher and wait
    // window are skipped, but the counters are still reset.
    int found = 0;
    for (const DeviceEntry& entry : state.DeviceTable) {
        if (entry.Program)
            ++found;
    }
    if (found > 0) {
        ThrottleWatcher& watcher = throttles.Watcher();
        // Politely first, then by force after the grace: the watcher's own
        // thread keeps that time.
        watcher.BeginCloseAll();
        StopWaitWindow waitWindow;
        waitWindow.ShowPainted();
        // Blocks for ThrottleReleaseWaitMs while the windows stay painted. FinishCloseAll then
        // returns the losses.
        waitWindow.Wait(clock, ThrottleReleaseWaitMs, {});
        std::vector<ThrottleLoss> losses = watcher.FinishCloseAll();
        for (DeviceEntry& entry : state.DeviceTable)
            entry.Program = nullptr;
        waitWindow.close();
        // A caller that passes unanswered reports the losses itself, as closeEvent does modally.
        // Otherwise they go to watcher.Report.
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
    // Every leftover record is unregistered. Ports that could not be reached are handed to the
    // watcher together with the first record.
    if (!report.Unreached.empty() && !report.Records.empty())
        watcher.Adopt(report.Records.front(), report.Unreached);
}

} // namespace tvx
