// Starting on-screen throttles from the start window and closing all of them
// again, halting their vehicles.
#pragma once

#include "serial_port.h"
#include "trelvo_state.h"

#include <QString>

class QWidget;

namespace tvx {

class Dialogs;
class ThrottleLauncher;

// How long the halted processes get to release their ports before the stop
// requests go out.
constexpr int ThrottleReleaseWaitMs = 500;

QString NoFurtherThrottleWindowText();
QString NoFurtherDeviceText();
QString ThrottleStartFailedText();

// Drive button: starts Trelvi for the next configured device into the next
// window slot, or says why it cannot. Each click starts at most one Trelvi.
void StartThrottleProgram(TrelvoState& state, Dialogs& dialogs, const ThrottleLauncher& launcher,
                          QWidget* parent);

// Kills every Trelvi started since the last call, waits for the ports to be
// free, sends each of their devices an immediate stop and resets the start
// counters and SelectedDevice. Returns the number of process handles found;
// the wait window appears only when there was one.
int CloseAllThrottles(TrelvoState& state);
// The same with a given port for the stop requests.
int CloseAllThrottles(TrelvoState& state, SerialPort& port, Clock& clock = SystemClock());

} // namespace tvx
