// The production serial port, built on QSerialPort.
#pragma once

#include "serial_port.h"

#include <QSerialPort>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tvx {

// What a QSerialPort error means to the link: a line error makes the
// exchange report PortError and reopen the port; a vanished device also
// releases the port at once. Anything else is no error of the line.
struct PortErrorEffect {
    bool LineError = false;
    bool DeviceGone = false;
};
PortErrorEffect EffectOf(QSerialPort::SerialPortError error);

// The native handle of an open QSerialPort (a descriptor, on Windows a HANDLE).
using PortHandle = decltype(std::declval<const QSerialPort&>().handle());

// Asks the driver of an open port (its native handle) to pass short replies
// on at once; false when it cannot. Linux: ASYNC_LOW_LATENCY, which USB
// adapters with a latency timer (FTDI: 16 ms) honour; elsewhere nothing.
using LowLatencyRequest = std::function<bool(PortHandle handle)>;
bool RequestLowLatency(PortHandle handle);

// Sends the immediate stop on every port this thread holds open, without
// waiting for the reply: for the end of a program that is going anyway
// (exit() after the display connection was lost).
void SendImmediateStopOnOpenPorts();

class QtSerialPort final : public SerialPort {
public:
    explicit QtSerialPort(LowLatencyRequest lowLatency = RequestLowLatency);
    ~QtSerialPort() override;

    bool Open(const std::string& name) override;
    bool OpenFoundBusy() const override { return busy_; }
    bool IsOpen() const override;
    void Close() override;
    int BytesWaiting() override;
    int Read(std::uint8_t* buffer, int maxBytes) override;
    bool Write(const std::uint8_t* data, int count) override;
    void DiscardInput() override;
    bool TakeLineError() override;
    void WaitForData(int timeoutMs) override;
    PortDenial DeniedDevice() const override { return denied_; }
    std::string StuckLock() const override { return stuckLock_; }

private:
    void DropIfGone();

    LowLatencyRequest lowLatency_;
    std::unique_ptr<QSerialPort> port_;
    PortDenial denied_;
    std::string stuckLock_;
    bool lineError_ = false; // a line error since the last TakeLineError
    bool gone_ = false; // the device has vanished
    bool busy_ = false; // the last Open met a lock it must honour
};

} // namespace tvx
