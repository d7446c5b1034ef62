// The simulator: throttles on pseudo-terminals, served by one
// single-threaded poll loop together with the control channel.
#pragma once

#include "char_tables.h"
#include "control_channel.h"
#include "fault_plan.h"
#include "frame_assembler.h"
#include "pty_port.h"
#include "request_log.h"
#include "sim_clock.h"
#include "sim_options.h"
#include "throttle_model.h"

#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvx {

constexpr SimNanos LateReplyDelay = 300 * NanosPerMilli;

class Simulator {
public:
    // `assetDir` holds the character tables that named records need.
    Simulator(SimOptions options, std::string assetDir);
    ~Simulator();

    // Opens the log, the control channel and every port (a port with a
    // plain "unplug" fault on the command line starts unplugged).
    bool Start(std::string& error);
    // Serves until `stop` is set; `waitMask` is the signal mask while waiting.
    void Run(const volatile std::sig_atomic_t& stop, const sigset_t* waitMask);
    // Removes the links and closes everything.
    void Shutdown();

    // One control line; returns "ok" or "error <reason>".
    std::string HandleCommand(const std::string& line);

private:
    struct Burst {
        std::vector<std::uint8_t> Bytes; // what goes on the line
        std::vector<std::uint8_t> Logged; // the reply as sent, for the log
    };
    struct Port {
        Port(const ThrottleConfig& config, SimNanos now)
            : Model(config, now)
            , Name(ComPortName(config.ComNumber))
        {
        }
        ThrottleModel Model;
        std::string Name;
        std::string LinkPath;
        bool StartUnplugged = false;
        int Generation = 0; // counts unplugs, so a burst read before one is not served after it
        FaultPlan Faults;
        PtyPort Pty;
        FrameAssembler Assembler;
        std::deque<ArrivedFrame> Arriving; // frames still on the line (--baud)
        SimNanos ReceiveFree = 0; // when the line towards the throttle is free again
        std::multimap<SimNanos, Burst> Scheduled; // replies waiting for their time
        std::deque<std::pair<SimNanos, std::uint8_t>> Paced; // reply bytes, one byte time apart (--baud)
        SimNanos SendFree = 0;
    };

    Port* FindPort(const std::string& name);
    void ReadPort(Port& port, SimNanos now);
    void ProcessFrame(Port& port, const LinkFrame& frame, SimNanos now);
    void SendBurst(Port& port, Burst burst, SimNanos now);
    void RunDue(SimNanos now);
    SimNanos NextDeadline(SimNanos now) const;
    void Unplug(Port& port);
    bool Replug(Port& port, std::string& error);
    // Clients that opened or closed a port since the last look.
    void TakeClientChanges();
    // The control commands, each given the line's words: verb, port and the
    // rest of the line.
    using CommandWords = std::vector<std::string>;
    std::string FaultCommand(const CommandWords& words);
    std::string ClearCommand(const CommandWords& words);
    std::string UnplugCommand(const CommandWords& words);
    std::string ReplugCommand(const CommandWords& words);
    std::string SetCommand(const CommandWords& words);
    std::string DumpCommand(const CommandWords& words);
    // The port of a command that takes exactly one; null with the answer
    // when the words are not that.
    Port* OnlyPortOf(const CommandWords& words, std::string& answer);
    std::string ApplyFault(const FaultSpec& spec);
    std::string SetRecord(Port& port, const std::string& numberText, const std::string& what);
    // The character tables from the asset folder, loaded on first use; null
    // with a reason when they are missing.
    const CharTables* Tables(std::string& error);
    bool LoadSeed(const RecordSeed& seed, std::string& error);
    void Log(const Port& port, bool request, const std::uint8_t* data, std::size_t size, SimNanos now);
    // Standard output or error, never holding back the stop signals.
    void Say(int fd, const std::string& text);

    SimOptions options_;
    std::string assetDir_;
    SimNanos start_ = 0;
    RequestLog log_;
    ControlChannel control_;
    std::vector<std::unique_ptr<Port>> ports_;
    PtyClientWatch clientWatch_;
    std::unique_ptr<CharTables> charTables_;
    const volatile std::sig_atomic_t* stop_ = nullptr; // set while Run serves
    const sigset_t* waitMask_ = nullptr;
};

} // namespace tvx
