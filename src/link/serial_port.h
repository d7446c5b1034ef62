// The few serial-port operations the link needs, so that the exchange logic
// runs unchanged against a real port, a pseudo-terminal or a scripted fake.
#pragma once

#include <cstdint>
#include <string>

namespace tvx {

// A port this user may not open (no read and write permission).
struct PortDenial {
    std::string Device; // the device node ("/dev/ttyUSB0"); empty: nothing was denied
    // The group that may read and write the device; empty when no group but
    // root's may (only an administrator can help then), and on Windows.
    std::string Group;
    // The port was the machine's n-th serial port while the port folder
    // names other ports: nobody chose it for a throttle (a search meets it
    // on its way through COM1..COM99).
    bool Unassigned = false;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens "COM<n>" exclusively with 57600 8N1, no flow control, raw bytes.
    virtual bool Open(const std::string& name) = 0;
    // True when the last Open failed because a lock file holds the port (it
    // names a running process, or it cannot be taken over): the device is
    // there, just busy.
    virtual bool OpenFoundBusy() const { return false; }
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;

    // Bytes that can be read at once without blocking.
    virtual int BytesWaiting() = 0;
    // Reads at most maxBytes of the waiting bytes; returns the count read.
    virtual int Read(std::uint8_t* buffer, int maxBytes) = 0;
    virtual bool Write(const std::uint8_t* data, int count) = 0;
    // Drops every byte received so far.
    virtual void DiscardInput() = 0;
    // Queries and clears the error state; true when the port reported a line
    // error that makes the reply untrustworthy (overrun, overflow, I/O error,
    // held transmission).
    virtual bool TakeLineError() = 0;
    // Blocks until new bytes arrive or timeoutMs has passed.
    virtual void WaitForData(int timeoutMs) = 0;
    // The device the last Open could not open because this user may not
    // (no read and write permission); no device after any other outcome.
    virtual PortDenial DeniedDevice() const { return {}; }
    // The lock file that kept the last Open from the port although no
    // running program holds it, because this user may not take it over
    // (another user's lock of an ended program); empty otherwise.
    virtual std::string StuckLock() const { return {}; }
};

// Millisecond clock, replaceable so that tests can run the reply wait
// without real time passing.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

Clock& SystemClock();

} // namespace tvx
