// The one scripted serial port of the tests. A port answers a request with
// the next queued reply, delivered after a delay on the fake clock (the
// reply wait then runs without real time passing), or, with no reply
// queued, at once with the fixed answer of its name (the probe and the
// search: none is a silent device). It notes what was opened and written.
#pragma once

#include "fake_clock.h"
#include "link_frame.h"
#include "serial_port.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tvx {

struct ScriptedReply {
    std::vector<std::uint8_t> Bytes;
    int DelayMs = 1; // after the request is written
    bool LineError = false; // the port reports an error when the reply is read
    bool WriteFails = false; // the driver refuses this request instead
};

// A valid reply from a throttle: acknowledge 1, address and model in byte 7.
inline std::vector<std::uint8_t> StatusReplyBytes(int address, int modelIndex, std::uint8_t acknowledge = 1)
{
    LinkFrame f {};
    f[0] = acknowledge;
    f[6] = 120;
    f[7] = static_cast<std::uint8_t>((modelIndex << 5) | address);
    f[8] = 1;
    f[9] = 74;
    SealFrame(f);
    return { f.begin(), f.end() };
}

class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(FakeClock& clock, std::vector<std::string> existing = { "COM1", "COM2", "COM3" })
        : Existing(std::move(existing))
        , clock_(clock)
    {
    }

    // Names that open (besides those with an Answer); everything else fails
    // like a missing port.
    std::vector<std::string> Existing;
    // Ports that answer every request at once with the same bytes.
    std::map<std::string, std::vector<std::uint8_t>> Answers;
    std::deque<ScriptedReply> Replies; // one per request written
    std::vector<std::vector<std::uint8_t>> Written;
    std::vector<std::string> OpenCalls; // every attempt
    std::vector<std::string> Opened; // the attempts that opened
    int CloseCount = 0;
    bool FailWrites = false; // the driver refuses the request (device gone)

    // Bytes already waiting in the input queue (e.g. stray bytes).
    void Inject(const std::vector<std::uint8_t>& bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
    std::size_t InputSize() const { return input_.size(); }

    // Ports held by a running program.
    std::vector<std::string> Busy;
    // Ports this user may not open, with their devices.
    std::map<std::string, PortDenial> Denied;
    // Ports kept busy by a lock that cannot be taken over, with the lock file.
    std::map<std::string, std::string> StuckLocks;

    bool Open(const std::string& name) override
    {
        Close();
        OpenCalls.push_back(name);
        const auto denied = Denied.find(name);
        denied_ = denied == Denied.end() ? PortDenial() : denied->second;
        const auto stuck = StuckLocks.find(name);
        stuck_ = stuck == StuckLocks.end() ? std::string() : stuck->second;
        busy_ = !stuck_.empty() || std::find(Busy.begin(), Busy.end(), name) != Busy.end();
        if (!denied_.Device.empty() || busy_)
            return false;
        if (Answers.count(name) == 0 && std::find(Existing.begin(), Existing.end(), name) == Existing.end())
            return false;
        current_ = name;
        Opened.push_back(name);
        return true;
    }
    bool IsOpen() const override { return !current_.empty(); }
    void Close() override
    {
        if (!current_.empty())
            ++CloseCount;
        current_.clear();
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
        if (!Replies.empty() && Replies.front().WriteFails) {
            Replies.pop_front();
            return false;
        }
        Written.emplace_back(data, data + count);
        if (!Replies.empty()) {
            pending_ = Replies.front();
            Replies.pop_front();
            dueAt_ = clock_.now + pending_.DelayMs;
            hasPending_ = true;
        } else if (const auto answer = Answers.find(current_); answer != Answers.end()) {
            input_.insert(input_.end(), answer->second.begin(), answer->second.end());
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
    bool OpenFoundBusy() const override { return busy_; }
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
    std::string current_;
    bool busy_ = false;
    PortDenial denied_;
    std::string stuck_;
    std::deque<std::uint8_t> input_;
    ScriptedReply pending_;
    bool hasPending_ = false;
    std::int64_t dueAt_ = 0;
    bool lineError_ = false;
};

} // namespace tvx
