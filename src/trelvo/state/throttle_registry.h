// Trelvi processes started by Trelvo, recorded per user in a run folder
// together with every port each one drove, so that a Trelvo started after
// the earlier one ended without closing them (crash, kill, lost display,
// killed session) can end the windows left running and stop every train
// whose controller has gone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

// A throttle a window drove: its device index and its port.
struct DrivenPort {
    int Index = 0;
    int ComPort = 0;
    bool operator==(const DrivenPort& o) const { return Index == o.Index && ComPort == o.ComPort; }
};

struct RegisteredThrottle {
    long Pid = 0; // the Trelvi process
    std::uint64_t Started = 0; // its start time, so that a reused number never counts
    long OwnerPid = 0; // the Trelvo that started it (or that now owes its stops)
    std::uint64_t OwnerStarted = 0;
    // The machine and its boot: records of another machine sharing the folder
    // are left alone, and after a reboot no recorded process runs any more.
    std::string Host;
    std::string BootId;
    int DeviceIndex = -1; // the throttle it was started for
    int ComPort = 0;
    // Every throttle it drove, the one it was started for first, each once.
    std::vector<DrivenPort> Driven;
    std::string WorkDir; // absolute

    bool operator==(const RegisteredThrottle& o) const;
};

// The most throttles one record names (17 devices, each on one port).
constexpr std::size_t MaxDrivenPorts = 64;
// The most bytes of a record file that are read; a larger one is damaged.
constexpr std::size_t MaxRegistryEntryBytes = 8192;

// Adds a port to the list once.
void AddDrivenPort(std::vector<DrivenPort>& ports, DrivenPort port);

// Where the records live, or why there is no such place.
struct RegistryFolder {
    std::filesystem::path Path; // empty: nothing can be recorded
    // The places that were tried, for the message that crash recovery is off.
    std::string Tried;
};

// The per-user run folder (platform part in throttle_registry_platform.h).
// $TRELVO_RUN_DIR (absolute; made when missing) for tests; else
// $XDG_RUNTIME_DIR/trelvo when $XDG_RUNTIME_DIR is the user's own folder
// that nobody else may enter (never made here); else a folder in the user's
// home that nobody else can make first. Each must be a real folder of the
// user's own that nobody else may write.
RegistryFolder FindRegistryFolder();
std::filesystem::path ThrottleRegistryFolder();

std::string FormatRegistryEntry(const RegisteredThrottle& t);
// False for a damaged entry.
bool ParseRegistryEntry(const std::string& bytes, RegisteredThrottle& t);

bool RegisterThrottle(const std::filesystem::path& folder, const RegisteredThrottle& t);
void UnregisterThrottle(const std::filesystem::path& folder, long pid);
// Every readable entry of the folder (at most 1000); damaged ones are skipped.
std::vector<RegisteredThrottle> ReadThrottleRegistry(const std::filesystem::path& folder);

// The process is still the one recorded: same number, same start time, and
// (when programPath is not empty) its program file is that file.
bool IsSameProcess(long pid, std::uint64_t started, const std::filesystem::path& programPath);

// A working folder as entries hold it: absolute, links resolved.
std::filesystem::path RegistryWorkDir(const std::filesystem::path& workDir);

// A record filled with what this process knows of itself as the owner
// (number, start time, host, boot).
RegisteredThrottle OwnedRecord();

// What a Trelvo starting in workDir finds of the windows of an earlier one.
struct AbandonedThrottles {
    // Trelvi that still run programPath, whose Trelvo has ended: to be ended
    // first (they stop their trains), then their ports get the stop.
    std::vector<RegisteredThrottle> Running;
    // Trelvi that have ended as well as their Trelvo: nobody stopped what
    // they drove.
    std::vector<RegisteredThrottle> Ended;
};

// The records of this machine and working folder whose Trelvo has ended
// (a zombie has ended, and after a reboot nothing recorded runs). Records of
// a running Trelvo, of another folder or machine, and of a process that runs
// under the same number and start time but another program are left alone.
AbandonedThrottles FindAbandonedThrottles(const std::filesystem::path& folder, const std::filesystem::path& workDir,
    const std::filesystem::path& programPath);

// Sends the polite end (SIGTERM, which Trelvi takes as its close) or the
// kill, after checking once more that the process is the recorded one.
// False when it is not (it has ended) or the system has no such signals.
bool AskThrottleToEnd(const RegisteredThrottle& t, const std::filesystem::path& programPath);
bool KillThrottle(const RegisteredThrottle& t, const std::filesystem::path& programPath);

} // namespace tvx
