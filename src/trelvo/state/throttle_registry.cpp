/*
 * Keeps one record file per Trelvi process, named trelvi-<pid>.run, in eleven CRLF-joined lines:
 * format tag, pid, start time, owner pid, owner start, host, boot id, device index, COM port,
 * driven list and working folder. FormatRegistryEntry and ParseRegistryEntry convert between the
 * record and those lines; RegisterThrottle writes a record atomically, and ReadThrottleRegistry
 * returns every valid one. FindAbandonedThrottles splits the records of this host and working
 * folder whose owner no longer runs into Running and Ended. Asking a process to end and killing it
 * both check first, through IsSameProcess, that the pid is still that record's process.
 */
#include "throttle_registry.h"

#include "decimal.h"
#include "settings.h"
#include "text_file.h"
#include "throttle_registry_platform.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

namespace tvx {

namespace {

constexpr const char* EntryPrefix = "trelvi-";
constexpr const char* EntrySuffix = ".run";
constexpr const char* FormatLine = "trelvo-run 2";
constexpr std::size_t EntryLines = 11;
constexpr int MaxComPort = 9999;
// Parsed pids and owner pids above this are rejected.
constexpr long MaxPid = 0x3FFFFFFF;

std::filesystem::path EntryPath(const std::filesystem::path& folder, long pid)
{
    return folder / (EntryPrefix + std::to_string(pid) + EntrySuffix);
}

// A wrapped start time would name another process: twenty digits that do
// not fit 64 bits are no number.
bool ParseUnsignedLine(const std::string& line, std::uint64_t& value)
{
    const std::optional<std::uint64_t> read = ReadDecimal(line, 20);
    if (read)
        value = *read;
    return read.has_value();
}

bool ParseSmall(const std::string& text, int max, int& value)
{
    // At most four digits and no more than max. With max 9999, "10000" fails on length and "9999"
    // passes.
    const std::optional<std::uint64_t> read = ReadDecimal(text, 4);
    if (!read || *read > static_cast<std::uint64_t>(max))
        return false;
    value = static_cast<int>(*read);
    return true;
}

std::string FormatDriven(const std::vector<DrivenPort>& ports)
{
    std::string text;
    for (const DrivenPort& p : ports)
        text += (text.empty() ? "" : " ") + std::to_string(p.Index) + ':' + std::to_string(p.ComPort);
    return text;
}

// The inverse of FormatDriven. An empty text gives an empty list and succeeds. Two spaces in a row
// make an empty word without a colon, and the whole line is rejected.
bool ParseDriven(const std::string& text, std::vector<DrivenPort>& ports)
{
    ports.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        const std::string word = text.substr(i, end - i);
        const std::size_t colon = word.find(':');
        DrivenPort p;
        // COM 0 and lists longer than MaxDrivenPorts are refused, as AddDrivenPort never produces
        // them.
        if (colon == std::string::npos || !ParseSmall(word.substr(0, colon), DeviceCount - 1, p.Index)
            || !ParseSmall(word.substr(colon + 1), MaxComPort, p.ComPort) || p.ComPort == 0
            || ports.size() >= MaxDrivenPorts)
            return false;
        ports.push_back(p);
        i = end + 1;
    }
    return true;
}

} // namespace

bool RegisteredThrottle::operator==(const RegisteredThrottle& o) const
{
    return Pid == o.Pid && Started == o.Started && OwnerPid == o.OwnerPid && OwnerStarted == o.OwnerStarted
        && Host == o.Host && BootId == o.BootId && DeviceIndex == o.DeviceIndex && ComPort == o.ComPort
        && Driven == o.Driven && WorkDir == o.WorkDir;
}

void AddDrivenPort(std::vector<DrivenPort>& ports, DrivenPort port)
{
    // Ports of zero or below are ignored, and the list stops growing at MaxDrivenPorts. A port
    // already listed with the same index is not added twice.
    if (port.ComPort <= 0 || ports.size() >= MaxDrivenPorts)
        return;
    if (std::find(ports.begin(), ports.end(), port) == ports.end())
        ports.push_back(port);
}

RegistryFolder FindRegistryFolder()
{
    return PlatformRegistryFolder();
}

std::filesystem::path ThrottleRegistryFolder()
{
    return FindRegistryFolder().Path;
}

std::string FormatRegistryEntry(const RegisteredThrottle& t)
{
    return JoinCrLf({ FormatLine, std::to_string(t.Pid), std::to_string(t.Started), std::to_string(t.OwnerPid),
        std::to_string(t.OwnerStarted), OneLine(t.Host), OneLine(t.BootId), std::to_string(t.DeviceIndex),
        std::to_string(t.ComPort), FormatDriven(t.Driven), OneLine(t.WorkDir) });
}

bool ParseRegistryEntry(const std::string& bytes, RegisteredThrottle& t)
{
    // The size is checked before splitting, so an oversized file is never split.
    if (bytes.size() > MaxRegistryEntryBytes)
        return false;
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.size() != EntryLines || lines[0] != FormatLine)
        return false;
    std::uint64_t n[4] {};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ParseUnsignedLine(lines[i + 1], n[i]))
            return false;
    }
    RegisteredThrottle read;
    // The pid must be nonzero. An owner pid of 0 passes, but the working folder must not be empty.
    // t is assigned only once every field has parsed.
    if (n[0] == 0 || n[0] > MaxPid || n[2] > MaxPid || !ParseSmall(lines[7], DeviceCount - 1, read.DeviceIndex)
        || !ParseSmall(lines[8], MaxComPort, read.ComPort) || !ParseDriven(lines[9], read.Driven) || lines[10].empty())
        return false;
    read.Pid = static_cast<long>(n[0]);
    read.Started = n[1];
    read.OwnerPid = static_cast<long>(n[2]);
    read.OwnerStarted = n[3];
    read.Host = lines[5];
    read.BootId = lines[6];
    read.WorkDir = lines[10];
    t = read;
    return true;
}

bool RegisterThrottle(const std::filesystem::path& folder, const RegisteredThrottle& t)
{
    // An empty folder writes nothing and returns false.
    return !folder.empty() && WriteFileAtomically(EntryPath(folder, t.Pid), FormatRegistryEntry(t));
}

void UnregisterThrottle(const std::filesystem::path& folder, long pid)
{
    if (folder.empty())
        return;
    std::error_code ec;
    // Errors are ignored: a file that is already gone counts as unregistered.
    std::filesystem::remove(EntryPath(folder, pid), ec);
}

std::vector<RegisteredThrottle> ReadThrottleRegistry(const std::filesystem::path& folder)
{
    std::vector<RegisteredThrottle> entries;
    if (folder.empty())
        return entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // Bounded: a folder of our own holds one entry per Trelvi that runs or
    // whose stop is owed.
    constexpr std::size_t MaxEntries = 1000;
    for (; !ec && it != std::filesystem::directory_iterator() && entries.size() < MaxEntries; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(EntryPrefix, 0) != 0 || name.size() < 5 || name.compare(name.size() - 4, 4, EntrySuffix) != 0)
            continue;
        std::string bytes;
        RegisteredThrottle t;
        // The file name must match the pid inside it, so a file copied or renamed to another name
        // is skipped.
        if (ReadRecordFile(it->path(), bytes, MaxRegistryEntryBytes) && ParseRegistryEntry(bytes, t)
            && it->path().filename() == EntryPath(folder, t.Pid).filename())
            entries.push_back(t);
    }
    return entries;
}

bool IsSameProcess(long pid, std::uint64_t started, const std::filesystem::path& programPath)
{
    std::uint64_t now = 0;
    // A matching start time tells a reused pid apart from the recorded process.
    if (!ProcessStartTime(pid, now) || now != started)
        return false;
    // Without a program path only the start time is compared.
    if (programPath.empty())
        return true;
    // The full path: another program of the same name is not this Trelvi.
    std::error_code ec;
    // A path that cannot be resolved makes the process count as different.
    const std::filesystem::path program = std::filesystem::weakly_canonical(programPath, ec);
    return !ec && SameProgramFile(ProcessProgram(pid), program);
}

std::filesystem::path RegistryWorkDir(const std::filesystem::path& workDir)
{
    std::error_code ec;
    // A folder that exists resolves to its canonical path. Otherwise it is made absolute and
    // normalized lexically, so that records and the comparison in FindAbandonedThrottles use the
    // same form.
    std::filesystem::path dir = std::filesystem::canonical(workDir, ec);
    if (ec)
        dir = std::filesystem::absolute(workDir, ec).lexically_normal();
    return dir;
}

RegisteredThrottle OwnedRecord()
{
    RegisteredThrottle t;
    t.OwnerPid = OwnProcessId();
    ProcessStartTime(t.OwnerPid, t.OwnerStarted);
    t.Host = HostName();
    t.BootId = BootId();
    return t;
}

AbandonedThrottles FindAbandonedThrottles(
    const std::filesystem::path& folder, const std::filesystem::path& workDir, const std::filesystem::path& programPath)
{
    AbandonedThrottles found;
    const std::string ownWorkDir = RegistryWorkDir(workDir).string();
    const std::string host = HostName();
    const std::string boot = BootId();
    for (const RegisteredThrottle& t : ReadThrottleRegistry(folder)) {
        if (t.Host != host || t.WorkDir != ownWorkDir)
            continue;
        // After a reboot nothing recorded runs, whatever its number now is.
        const bool sameBoot = t.BootId == boot;
        // Its owner Trelvo still runs and looks after it.
        if (sameBoot && IsSameProcess(t.OwnerPid, t.OwnerStarted, {}))
            continue;
        // A process that still runs but is not this Trelvi falls into neither list.
        if (sameBoot && IsSameProcess(t.Pid, t.Started, {})) {
            // Never signalled unless it runs this very Trelvi.
            if (IsSameProcess(t.Pid, t.Started, programPath))
                found.Running.push_back(t);
            continue;
        }
        // The process is gone, or the machine rebooted since the record was written.
        found.Ended.push_back(t);
    }
    return found;
}

namespace {

bool Signal(const RegisteredThrottle& t, const std::filesystem::path& programPath, bool kill)
{
    // An empty program path never signals. The identity check comes right before the signal, so a
    // pid that was taken over by another process is left alone.
    return !programPath.empty() && IsSameProcess(t.Pid, t.Started, programPath) && SignalProcess(t.Pid, kill);
}

} // namespace

bool AskThrottleToEnd(const RegisteredThrottle& t, const std::filesystem::path& programPath)
{
    return Signal(t, programPath, false);
}

bool KillThrottle(const RegisteredThrottle& t, const std::filesystem::path& programPath)
{
    return Signal(t, programPath, true);
}

} // namespace tvx
