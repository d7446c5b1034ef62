#include "win32_serial_port.h"

#include "control_status.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tvx {

namespace {

HANDLE Native(void* handle)
{
    return static_cast<HANDLE>(handle);
}

// Every error of the port that makes a reply untrustworthy: receive queue
// overflow, character overrun, transmit queue full, device I/O error.
// Parity, framing and break errors are left to the checksum.
constexpr DWORD LineErrors = CE_RXOVER | CE_OVERRUN | CE_TXFULL | CE_IOE;

// A write of 11 bytes takes 2 ms at 57600 baud; a port that cannot take them
// within this bound counts as failed.
constexpr DWORD WriteTimeoutMs = 200;

// The open ports and the thread that opened each. Never destroyed, so that
// the exit hook finds it whatever exit() has torn down.
std::mutex& OpenPortsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::pair<Win32SerialPort*, std::thread::id>>& OpenPorts()
{
    static auto* ports = new std::vector<std::pair<Win32SerialPort*, std::thread::id>>;
    return *ports;
}

void ForgetOpenPort(Win32SerialPort* port)
{
    const std::lock_guard<std::mutex> lock(OpenPortsMutex());
    auto& ports = OpenPorts();
    for (auto it = ports.begin(); it != ports.end();)
        it = it->first == port ? ports.erase(it) : it + 1;
}

} // namespace

void SendImmediateStopOnOpenPorts()
{
    std::vector<Win32SerialPort*> mine;
    {
        const std::lock_guard<std::mutex> lock(OpenPortsMutex());
        for (const auto& [port, thread] : OpenPorts()) {
            if (thread == std::this_thread::get_id())
                mine.push_back(port);
        }
    }
    const LinkFrame stop = ImmediateStopRequest();
    for (Win32SerialPort* port : mine)
        port->Write(stop.data(), FrameSize);
}

std::wstring Win32PortPath(const std::string& name)
{
    if (name.size() < 4 || name.size() > 12 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
        return {};
    for (std::size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return {};
    return L"\\\\.\\" + std::wstring(name.begin(), name.end());
}

Win32SerialPort::~Win32SerialPort()
{
    Close();
}

bool Win32SerialPort::Open(const std::string& name)
{
    Close();
    busy_ = false;
    const std::wstring path = Win32PortPath(name);
    if (path.empty())
        return false;
    // Windows lets one program at a time open a COM port; Wine opens the
    // terminal behind one as often as asked. So our programs also mark a
    // port they hold with a named object of the session, which exists as
    // long as the holder keeps it (a crashed holder's goes with it).
    const std::wstring markName = L"Local\\Trelvo-" + std::wstring(name.begin(), name.end());
    HANDLE mark = ::CreateMutexW(nullptr, FALSE, markName.c_str());
    if (!mark || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mark)
            ::CloseHandle(mark);
        busy_ = true;
        return false;
    }
    // No sharing, and the handle is not inherited by the Trelvi processes
    // Trelvo starts.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // "Access denied" is Windows' answer for a port another program holds.
        const DWORD error = ::GetLastError();
        busy_ = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        ::CloseHandle(mark);
        return false;
    }
    // Driver queues of 20 bytes each; a driver that sizes its own may refuse.
    ::SetupComm(handle, 20, 20);
    DCB dcb {};
    dcb.DCBlength = sizeof(dcb);
    if (!::GetCommState(handle, &dcb)) {
        ::CloseHandle(handle);
        ::CloseHandle(mark);
        return false;
    }
    dcb.BaudRate = CBR_57600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    // No flow control. DTR and RTS stay raised while the port is open, as
    // opening a serial port on Linux leaves them.
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    // Raw bytes: nothing replaced, nothing dropped, and an error does not
    // stop the port until it is cleared (the exchange asks for errors itself).
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &dcb)) {
        ::CloseHandle(handle);
        ::CloseHandle(mark);
        return false;
    }
    handle_ = handle;
    mark_ = mark;
    readTimeoutMs_ = 0;
    if (!SetReadTimeout(1)) {
        Close();
        return false;
    }
    ::PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    DWORD errors = 0;
    ::ClearCommError(handle, &errors, nullptr);
    lineError_ = false;
    const std::lock_guard<std::mutex> hold(OpenPortsMutex());
    OpenPorts().emplace_back(this, std::this_thread::get_id());
    return true;
}

void Win32SerialPort::Close()
{
    ForgetOpenPort(this);
    if (handle_)
        ::CloseHandle(Native(handle_));
    if (mark_)
        ::CloseHandle(Native(mark_));
    handle_ = nullptr;
    mark_ = nullptr;
    taken_.clear();
    readTimeoutMs_ = 0;
}

void Win32SerialPort::Gone()
{
    // A vanished device (a pulled USB adapter) fails every call from then on;
    // release it, so that the next exchange reopens the port.
    lineError_ = true;
    Close();
}

bool Win32SerialPort::SetReadTimeout(unsigned long totalMs)
{
    // All zero would mean "wait for ever".
    totalMs = std::max(totalMs, 1UL);
    if (readTimeoutMs_ == totalMs)
        return true;
    // A read returns when all the bytes asked for are there or the total
    // time has passed, whichever comes first. Wine does not honour the
    // "return with what is there" setting (interval and multiplier MAXDWORD):
    // it waited the whole total time on every read.
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = totalMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = WriteTimeoutMs;
    if (!::SetCommTimeouts(Native(handle_), &timeouts)) {
        readTimeoutMs_ = 0;
        return false;
    }
    readTimeoutMs_ = totalMs;
    return true;
}

int Win32SerialPort::DriverBytesWaiting()
{
    DWORD errors = 0;
    COMSTAT status {};
    // Reading the error state clears it, so what it says is kept until the
    // exchange asks for it.
    if (!::ClearCommError(Native(handle_), &errors, &status)) {
        Gone();
        return 0;
    }
    if ((errors & LineErrors) != 0 || status.fCtsHold || status.fDsrHold || status.fRlsdHold || status.fXoffHold
        || status.fXoffSent || status.fEof)
        lineError_ = true;
    return static_cast<int>(std::min<DWORD>(status.cbInQue, 1 << 20));
}

int Win32SerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    const int inDriver = DriverBytesWaiting();
    if (!IsOpen())
        return 0;
    return static_cast<int>(taken_.size()) + inDriver;
}

int Win32SerialPort::Read(std::uint8_t* buffer, int maxBytes)
{
    if (!IsOpen() || maxBytes <= 0)
        return 0;
    const int fromTaken = std::min(maxBytes, static_cast<int>(taken_.size()));
    if (fromTaken > 0) {
        std::memcpy(buffer, taken_.data(), static_cast<std::size_t>(fromTaken));
        taken_.erase(taken_.begin(), taken_.begin() + fromTaken);
    }
    const int wanted = std::min(maxBytes - fromTaken, DriverBytesWaiting());
    if (wanted <= 0 || !IsOpen())
        return fromTaken;
    // The bytes are there, so whatever read timeout is set, the read
    // returns at once; changing it would cost more than the read (0.4 ms
    // under Wine).
    DWORD got = 0;
    if (!::ReadFile(Native(handle_), buffer + fromTaken, static_cast<DWORD>(wanted), &got, nullptr)) {
        Gone();
        return fromTaken;
    }
    return fromTaken + static_cast<int>(got);
}

bool Win32SerialPort::Write(const std::uint8_t* data, int count)
{
    if (!IsOpen() || count < 0)
        return false;
    DWORD written = 0;
    if (!::WriteFile(Native(handle_), data, static_cast<DWORD>(count), &written, nullptr))
        return false;
    return written == static_cast<DWORD>(count);
}

void Win32SerialPort::DiscardInput()
{
    if (!IsOpen())
        return;
    taken_.clear();
    ::PurgeComm(Native(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
}

bool Win32SerialPort::TakeLineError()
{
    if (IsOpen())
        DriverBytesWaiting();
    const bool bad = lineError_ || !IsOpen();
    lineError_ = false;
    return bad;
}

void Win32SerialPort::WaitForData(int timeoutMs)
{
    if (timeoutMs <= 0)
        return;
    if (!IsOpen()) {
        ::Sleep(static_cast<DWORD>(timeoutMs));
        return;
    }
    // There is no wait for data that leaves the data where it is and that
    // Wine serves promptly; so the wait reads one byte more than the driver
    // holds, which returns as soon as a new byte arrives, and keeps what it
    // read for the next Read.
    const int inDriver = DriverBytesWaiting();
    if (!IsOpen())
        return;
    const std::size_t before = taken_.size();
    taken_.resize(before + static_cast<std::size_t>(inDriver) + 1);
    DWORD got = 0;
    const bool ok = SetReadTimeout(static_cast<unsigned long>(timeoutMs))
        && ::ReadFile(Native(handle_), taken_.data() + before, static_cast<DWORD>(inDriver + 1), &got, nullptr);
    if (!ok) {
        Gone();
        return;
    }
    taken_.resize(before + got);
}

} // namespace tvx
