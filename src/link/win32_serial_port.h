// The production serial port on Windows, on the Win32 communications API
// (there is no Qt Serial Port for our Windows build).
#pragma once

#include "serial_port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// "\\.\COM12" for "COM12": the device-namespace form, the only one that
// reaches COM10 and above. Empty when the name is not "COM" followed by a
// number from 1 without leading zeros.
std::wstring Win32PortPath(const std::string& name);

// Sends the immediate stop on every port this thread holds open, without
// waiting for the reply: for the end of a program that is going anyway.
void SendImmediateStopOnOpenPorts();

class Win32SerialPort final : public SerialPort {
public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    bool Open(const std::string& name) override;
    bool OpenFoundBusy() const override { return busy_; }
    bool IsOpen() const override { return handle_ != nullptr; }
    void Close() override;
    int BytesWaiting() override;
    int Read(std::uint8_t* buffer, int maxBytes) override;
    bool Write(const std::uint8_t* data, int count) override;
    void DiscardInput() override;
    bool TakeLineError() override;
    void WaitForData(int timeoutMs) override;

private:
    int DriverBytesWaiting();
    bool SetReadTimeout(unsigned long totalMs);
    void Gone();

    void* handle_ = nullptr; // the port's HANDLE; nullptr when closed
    void* mark_ = nullptr; // the named object that says we hold the port
    // Bytes a wait took from the driver to learn that data arrived; they
    // come first in the next read.
    std::vector<std::uint8_t> taken_;
    unsigned long readTimeoutMs_ = 0; // the total read timeout now set
    bool lineError_ = false; // a line error since the last TakeLineError
    bool busy_ = false; // the last Open found the port held by another program
};

} // namespace tvx
