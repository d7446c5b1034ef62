// The serial port the programs open throttles with: Qt Serial Port where it
// is built, the Win32 port on Windows.
#pragma once

#ifdef _WIN32
#include "win32_serial_port.h"
#else
#include "qt_serial_port.h"
#endif

namespace tvx {

#ifdef _WIN32
using SystemSerialPort = Win32SerialPort;
#else
using SystemSerialPort = QtSerialPort;
#endif

} // namespace tvx
