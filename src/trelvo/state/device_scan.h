// Searching all COM ports for throttles and checking the ports the device
// table holds, without any window: the connect window shows the progress.
#pragma once

#include "core_texts.h"
#include "device_link.h"
#include "serial_port.h"
#include "trelvo_state.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx {

constexpr int HighestComPort = 99;

// The status texts the table's entries get are in core_texts.h.
constexpr Rgb StatusGreen { 0, 150, 0 };
constexpr Rgb StatusBlue { 0, 0, 200 };
constexpr Rgb StatusRed { 200, 0, 0 };

struct ScanObserver {
    // Before each port or entry: the status-bar text (Windows-1252).
    std::function<void(const std::string&)> Progress;
    // After each port or entry, once the table holds its outcome.
    std::function<void()> Updated;
};

// Probes COM1..COM99 once each. Every entry first loses its port and shows
// "---"; a valid reply then marks the entry of its address, so the highest
// port wins when two throttles share an address. Names and types of entries
// not found stay. Replies from addresses beyond the table are ignored. An
// entry whose port was busy (held by a running program, such as a Trelvi)
// keeps that port unless another entry's throttle answered there: a busy
// port says nothing about the throttle behind it.
// Both return what kept ports from opening (devices this user may not
// open, lock files that cannot be taken over), for the hints; the search
// leaves out denied ports nobody chose (see PortDenial).
PortHints SearchDevices(DeviceTableType& table, SerialPort& port, Clock& clock, const ScanObserver& observer);

// Probes each entry's stored port and sets its status; changes no port.
PortHints CheckDevices(DeviceTableType& table, SerialPort& port, Clock& clock, const ScanObserver& observer);

// The status-bar text after a search or check: done, then the hints when
// some port was not permitted or held by a stuck lock (Windows-1252).
std::string ScanDoneText(const char* done, const PortHints& hints);

} // namespace tvx
