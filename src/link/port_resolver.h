// Turns a port name "COM<n>" into the system's device path.
#pragma once

#include <QString>
#include <QStringList>

namespace tvx {

// Port number of "COM<n>" (n >= 1), or 0 when the name is not of that form.
int PortNumberFromName(const QString& name);

// On Windows "COM<n>" is the system's own name. Elsewhere the entry COM<n>
// in $TRELVO_PORT_DIR (default: ./ports) wins; without one, port n is the
// n-th serial port of SystemSerialPorts(), unless TRELVO_NO_SYSTEM_PORTS is
// set to a non-zero number. Empty when there is no such port.
QString ResolvePortPath(const QString& name);

// True for a port that is the machine's own n-th serial port although the
// port folder names other ports (COM<m> entries): the user set the numbering
// up by hand and did not choose this one. False on Windows.
bool IsUnassignedSystemPort(const QString& name);

// The machine's serial ports in a stable order: USB adapters in the order of
// /dev/serial/by-path, then the remaining (built-in) ports by name.
QStringList SystemSerialPorts();

} // namespace tvx
