// A scripted serial port with its own clock: replies are queued per request
// and delivered after a delay measured on the fake clock, so the reply wait
// runs without real time passing.
#pragma once

#include "serial_port.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tvx {

class FakeClock final : public Clock {
public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(int ms) override { now += ms; }
    std::int64_t now = 1000;
};

struct ScriptedReply {
    std::vector<std::uint8_t> Bytes;
    int DelayMs = 1; // after the request is written
    bool LineError = false; // the port reports an error when the reply is read
};

class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(FakeClock& clock)
        : clock_(clock)
    {
    }

    // Names that open; everything else fails like a missing port.
    std::vector<std::string> Existing = { "COM1", "COM2", "COM3" };
    std::deque<ScriptedReply> Replies; // one per request written
    std::vector<std::vector<std::uint8_t>> Written;
    std::vector<std::string> OpenCalls;
    int CloseCount = 0;
    bool FailWrites = false; // the driver refuses the request (device gone)

    // Bytes already waiting in the input queue (e.g. stray bytes).
    void Inject(const std::vector<std::uint8_t>& bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
    std::size_t InputSize() const { return input_.size(); }

    // Ports this user may not open, with their devices.
    std::map<std::string, PortDenial> Denied;
    // Ports kept busy by a lock that cannot be taken over, with the lock file.
    std::map<std::string, std::string> StuckLocks;

    bool Open(const std::string& name) override
    {
        OpenCalls.push_back(name);
        open_ = false;
        const auto denied = Denied.find(name);
        denied_ = denied == Denied.end() ? PortDenial() : denied->second;
        const auto stuck = StuckLocks.find(name);
        stuck_ = stuck == StuckLocks.end() ? std::string() : stuck->second;
        if (!denied_.Device.empty() || !stuck_.empty())
            return false;
        for (const auto& e : Existing)
            if (e == name)
                open_ = true;
        return open_;
    }
    bool IsOpen() const override { return open_; }
    void Close() override
    {
        if (open_)
            ++CloseCount;
        open_ = false;
    }
    int BytesWaiting() override
    {
        Deliver();
        return static_cast<int>(input_.size());
    }
    int Read(std::uint8_t* buffer, int maxBytes) override
    {
        int n = 0;
        while (n < maxBytes && !input_.empty()) {
            buffer[n++] = input_.front();
            input_.pop_front();
        }
        return n;
    }
    bool Write(const std::uint8_t* data, int count) override
    {
        if (FailWrites)
            return false;
        Written.emplace_back(data, data + count);
        if (!Replies.empty()) {
            pending_ = Replies.front();
            Replies.pop_front();
            dueAt_ = clock_.now + pending_.DelayMs;
            hasPending_ = true;
        }
        return true;
    }
    void DiscardInput() override
    {
        Deliver();
        input_.clear();
    }
    bool TakeLineError() override
    {
        const bool e = lineError_;
        lineError_ = false;
        return e;
    }
    void WaitForData(int timeoutMs) override
    {
        if (hasPending_ && dueAt_ <= clock_.now + timeoutMs) {
            clock_.now = dueAt_ > clock_.now ? dueAt_ : clock_.now;
            Deliver();
        } else {
            clock_.now += timeoutMs;
        }
    }

    PortDenial DeniedDevice() const override { return denied_; }
    bool OpenFoundBusy() const override { return !stuck_.empty(); }
    std::string StuckLock() const override { return stuck_; }

private:
    void Deliver()
    {
        if (hasPending_ && clock_.now >= dueAt_) {
            input_.insert(input_.end(), pending_.Bytes.begin(), pending_.Bytes.end());
            lineError_ = lineError_ || pending_.LineError;
            hasPending_ = false;
        }
    }

    FakeClock& clock_;
    bool open_ = false;
    PortDenial denied_;
    std::string stuck_;
    std::deque<std::uint8_t> input_;
    ScriptedReply pending_;
    bool hasPending_ = false;
    std::int64_t dueAt_ = 0;
    bool lineError_ = false;
};

} // namespace tvx
