// The production serial port, built on QSerialPort.
#pragma once

#include "serial_port.h"

#include <QSerialPort>

#include <memory>

namespace tvx {

// What a QSerialPort error means to the link: a line error makes the
// exchange report PortError and reopen the port; a vanished device also
// releases the port at once. Anything else is no error of the line.
struct PortErrorEffect {
    bool LineError = false;
    bool DeviceGone = false;
};
PortErrorEffect EffectOf(QSerialPort::SerialPortError error);

class QtSerialPort final : public SerialPort {
public:
    QtSerialPort();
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

private:
    void DropIfGone();

    std::unique_ptr<QSerialPort> port_;
    bool lineError_ = false; // a line error since the last TakeLineError
    bool gone_ = false; // the device has vanished
    bool busy_ = false; // the last Open met a live program's lock
};

} // namespace tvx
