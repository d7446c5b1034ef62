// One conversation partner at a time: a port number, the open port and
// the exchange of one request frame for one reply frame.
#pragma once

#include "link_frame.h"
#include "serial_port.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx {

constexpr int ReplyTimeoutMs = 200;
constexpr int TrelvoPollIntervalMs = 1;
constexpr int TrelviPollIntervalMs = 5;

std::string PortName(int portNumber); // 3 -> "COM3"

// Adds a denial once per device, keeping the order of first denial; ignores
// one without a device.
void NoteDeniedDevice(std::vector<PortDenial>& denials, const PortDenial& denial);

// Why ports did not open, gathered over a search, a check, a transfer or a
// poll: the devices this user may not open and the lock files that keep
// ports busy, each once. The text for the user is PortHintsText (core_texts).
struct PortHints {
    std::vector<PortDenial> DeniedDevices;
    std::vector<std::string> StuckLocks;

    // What one open attempt found (either may be empty).
    void Note(const PortDenial& denial, const std::string& stuckLock);
};

// What one exchange brought: its result and the frame received. Reply holds
// the received frame for Ok, Rejected and BadChecksum; after a port error or
// silence nothing was taken and it is all zero.
struct LinkExchange {
    LinkResult Result = LinkResult::Ok;
    LinkFrame Reply {};
};

class DeviceLink {
public:
    DeviceLink(SerialPort& port, int pollIntervalMs, Clock& clock = SystemClock());

    void SetPortNumber(int portNumber) { portNumber_ = portNumber; }
    int PortNumber() const { return portNumber_; }

    // Opens "COM<n>"; port 0 and negative numbers never open. Reports nothing.
    bool OpenDevicePort();
    bool IsOpen() const;
    void Close();
    // The device the last open attempt was not permitted to open, if any.
    PortDenial DeniedDevice() const { return port_.DeniedDevice(); }
    // The lock file that kept the last open attempt from the port, or "".
    std::string StuckLock() const { return port_.StuckLock(); }

    // Sends request (checksum filled in here) and waits for its reply.
    LinkExchange Exchange(LinkFrame request);

    // Runs once per exchange, right after the request went out: the reply
    // takes a few milliseconds of line time, in which a caller can draw its
    // window without delaying the transfer. A reply that arrives meanwhile
    // is taken afterwards, however long the hook took.
    std::function<void()> WhileAwaitingReply;

private:
    void Reopen();

    SerialPort& port_;
    Clock& clock_;
    int pollIntervalMs_;
    int portNumber_ = 0;
};

// The immediate stop as both programs send it: the stop frame in one
// exchange on the link as it is, without a retry; what an unanswered stop
// means is the caller's to decide.
LinkResult SendImmediateStop(DeviceLink& link);

// Trelvo's stop of a throttle it does not drive itself: opens port comPort
// (a port that does not open gets no stop), sends the immediate stop once
// and closes the port again. True when the throttle answered.
bool StopThrottleOnPort(SerialPort& port, Clock& clock, int comPort);

} // namespace tvx
