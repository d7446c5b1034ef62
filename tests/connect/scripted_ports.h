// Serial ports by name for the probe and scan tests: each existing port
// answers every request with its fixed bytes (none: a silent device), and
// time passes only when the code sleeps.
#pragma once

#include "link_frame.h"
#include "serial_port.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvx {

class CountingClock final : public Clock {
public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(int ms) override
    {
        now += ms;
        Sleeps.push_back(ms);
    }
    std::int64_t now = 0;
    std::vector<int> Sleeps;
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

class ScriptedPorts final : public SerialPort {
public:
    std::map<std::string, std::vector<std::uint8_t>> Answers; // existing ports
    std::vector<std::string> Opened;
    std::vector<std::vector<std::uint8_t>> Written;
    std::vector<std::uint8_t> Input; // bytes waiting
    int Closes = 0;
    // Ports this user may not open, with their devices.
    std::map<std::string, PortDenial> Denied;

    std::vector<std::string> Busy; // held by a running program
    // Ports kept busy by a lock that cannot be taken over, with the lock file.
    std::map<std::string, std::string> StuckLocks;
    bool Open(const std::string& name) override
    {
        Close();
        busy_ = std::find(Busy.begin(), Busy.end(), name) != Busy.end() || StuckLocks.count(name) != 0;
        stuck_ = StuckLocks.count(name) != 0 ? StuckLocks[name] : std::string();
        denied_ = {};
        if (Denied.count(name) != 0) {
            denied_ = Denied[name];
            return false;
        }
        if (busy_ || Answers.count(name) == 0)
            return false;
        current_ = name;
        Opened.push_back(name);
        return true;
    }
    bool OpenFoundBusy() const override { return busy_; }
    bool IsOpen() const override { return !current_.empty(); }
    void Close() override
    {
        if (!current_.empty())
            ++Closes;
        current_.clear();
    }
    int BytesWaiting() override { return static_cast<int>(Input.size()); }
    int Read(std::uint8_t* buffer, int maxBytes) override
    {
        const int n = std::min(maxBytes, static_cast<int>(Input.size()));
        std::copy(Input.begin(), Input.begin() + n, buffer);
        Input.erase(Input.begin(), Input.begin() + n);
        return n;
    }
    bool Write(const std::uint8_t* data, int count) override
    {
        Written.emplace_back(data, data + count);
        const auto& answer = Answers[current_];
        Input.insert(Input.end(), answer.begin(), answer.end());
        return true;
    }
    void DiscardInput() override { Input.clear(); }
    bool TakeLineError() override { return false; }
    void WaitForData(int) override { }
    PortDenial DeniedDevice() const override { return denied_; }
    std::string StuckLock() const override { return stuck_; }

private:
    std::string current_;
    bool busy_ = false;
    PortDenial denied_;
    std::string stuck_;
};

} // namespace tvx
