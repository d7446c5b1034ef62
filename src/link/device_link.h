// One conversation partner at a time: a port number, the open port, the
// request and reply frames and the result of the last exchange.
#pragma once

#include "link_frame.h"
#include "serial_port.h"

namespace tvx {

constexpr int ReplyTimeoutMs = 200;
constexpr int TrelvoPollIntervalMs = 1;
constexpr int TrelviPollIntervalMs = 5;

std::string PortName(int portNumber); // 3 -> "COM3"

class DeviceLink {
public:
    DeviceLink(SerialPort& port, int pollIntervalMs, Clock& clock = SystemClock());

    void SetPortNumber(int portNumber) { portNumber_ = portNumber; }
    int PortNumber() const { return portNumber_; }

    // Opens "COM<n>"; port 0 and negative numbers never open. Reports nothing.
    bool OpenDevicePort();
    bool IsOpen() const;
    void Close();

    // Sends Request (checksum filled in here), fills Reply and sets Result.
    LinkResult ExchangeFrame();

    LinkFrame Request{};
    LinkFrame Reply{};
    LinkResult Result = LinkResult::Ok;

private:
    void Reopen();

    SerialPort& port_;
    Clock& clock_;
    int pollIntervalMs_;
    int portNumber_ = 0;
};

} // namespace tvx
