#include "throttle_control.h"

#include "control_status.h"
#include "device_link.h"
#include "dialogs.h"
#include "qt_serial_port.h"
#include "stop_wait_window.h"
#include "throttle_launcher.h"

#include <QProcess>

namespace tvx {

namespace {

const QString WarningTitle = QStringLiteral("Warnung");
constexpr int KillWaitMs = 5000;

void SendImmediateStop(SerialPort& port, Clock& clock, int comPort)
{
    DeviceLink link(port, TrelvoPollIntervalMs, clock);
    link.SetPortNumber(comPort);
    if (link.OpenDevicePort()) {
        link.Request = ImmediateStopRequest();
        link.ExchangeFrame(); // nothing more can be done for a device that does not answer
    }
    link.Close();
}

} // namespace

QString NoFurtherThrottleWindowText()
{
    return QString::fromUtf8("Es kann kein weiterer Bildschirm-Fahrregler geöffnet werden!\n"
                             "Bitte klicken Sie im Start-Fenster\n"
                             "'Alle Bildschirm-Fahrregler schließen'.");
}

QString NoFurtherDeviceText()
{
    return QString::fromUtf8("Es ist kein weiterer Fahregler mit Trelvo verbunden!\n"
                             "Bitte zu 'Fahrregler verbinden' gehen und nach angeschlossenen\n"
                             "Fahreglern suchen lassen!");
}

QString ThrottleStartFailedText()
{
    return QStringLiteral("Trelvi konnte nicht gestartet werden!");
}

void StartThrottleProgram(TrelvoState& state, Dialogs& dialogs, const ThrottleLauncher& launcher,
                          QWidget* parent)
{
    if (state.NextDevice >= DeviceCount) {
        dialogs.Message(parent, WarningTitle, NoFurtherThrottleWindowText());
        return;
    }
    for (;;) {
        DeviceEntry& entry = state.DeviceTable[state.NextDevice];
        if (entry.ComPort > 0) {
            const int slotIndex = state.NextSlot < DeviceCount ? state.NextSlot : DeviceCount - 1;
            entry.Program = launcher.Start(state.NextDevice, state.ThrottleWindowSlots[slotIndex], state.WorkDir);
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
        if (entry.Program->state() != QProcess::NotRunning) {
            entry.Program->kill();
            entry.Program->waitForFinished(KillWaitMs);
        }
    }
    if (found > 0) {
        StopWaitWindow waitWindow;
        waitWindow.ShowPainted();
        waitWindow.Wait(clock, ThrottleReleaseWaitMs);
        for (const DeviceEntry& entry : state.DeviceTable) {
            if (entry.ComPort > 0 && entry.Program)
                SendImmediateStop(port, clock, entry.ComPort);
        }
        for (DeviceEntry& entry : state.DeviceTable)
            entry.Program.reset();
        waitWindow.close();
    }
    state.NextDevice = 0;
    state.NextSlot = 0;
    state.SelectedDevice = 0;
    return found;
}

} // namespace tvx
