/*
 * Keeps one small file per Trelvi process, named from its pid, in a per-user run folder. Each file
 * holds eight CR LF lines: seven unsigned numbers, then the working folder. Readers check every
 * field, and they also check that the file name matches the pid it holds. On POSIX, a process
 * counts as the recorded one only when its start time from /proc still matches, and optionally its
 * program name. On Windows the folder is empty and every process query returns false, so nothing
 * is registered or found. OrphanedThrottles combines these checks: it removes entries of ended
 * processes and returns live ones whose owner is gone.
 */
#include "throttle_registry.h"

#include "text_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvx {

namespace {

constexpr const char* EntryPrefix = "trelvi-";
constexpr const char* EntrySuffix = ".run";
// In order: pid, start time, owner pid, owner start time, device index, port, driven port, working
// folder.
constexpr std::size_t EntryLines = 8;

std::filesystem::path EntryPath(const std::filesystem::path& folder, long pid)
{
    // Pid 4242 gives "trelvi-4242.run".
    return folder / (EntryPrefix + std::to_string(pid) + EntrySuffix);
}

bool ParseUnsignedLine(const std::string& line, std::uint64_t& value)
{
    // Twenty digits is as long as the largest 64-bit value can be. An empty line is refused rather
    // than read as 0.
    if (line.empty() || line.size() > 20)
        return false;
    value = 0;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Twenty digits may exceed 64 bits; a wrapped start time would name another process.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        // The check above is the rearranged form of value*10+digit <= UINT64_MAX, written so that
        // the check itself cannot overflow.
        value = value * 10 + digit;
    }
    return true;
}

} // namespace

bool RegisteredThrottle::operator==(const RegisteredThrottle& o) const
{
    return Pid == o.Pid && Started == o.Started && OwnerPid == o.OwnerPid && OwnerStarted == o.OwnerStarted
        && DeviceIndex == o.DeviceIndex && ComPort == o.ComPort && DrivenComPort == o.DrivenComPort
        && WorkDir == o.WorkDir;
}

std::string FormatRegistryEntry(const RegisteredThrottle& t)
{
    return JoinCrLf({ std::to_string(t.Pid), std::to_string(t.Started), std::to_string(t.OwnerPid),
        std::to_string(t.OwnerStarted), std::to_string(t.DeviceIndex), std::to_string(t.ComPort),
        std::to_string(t.DrivenComPort), OneLine(t.WorkDir) });
}

bool ParseRegistryEntry(const std::string& bytes, RegisteredThrottle& t)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    // Exactly eight lines are required. A final CR LF adds no empty line, but any further line
    // makes the entry damaged.
    if (lines.size() != EntryLines)
        return false;
    std::uint64_t n[7] {};
    for (std::size_t i = 0; i < 7; ++i) {
        if (!ParseUnsignedLine(lines[i], n[i]))
            return false;
    }
    // A pid of 0 is refused. The 0x3FFFFFFF bound keeps both pids within a 32-bit long. The device
    // index and the ports are capped at 1000, the start times are unbounded, and the working
    // folder must not be empty.
    if (n[0] == 0 || n[0] > 0x3FFFFFFF || n[2] > 0x3FFFFFFF || n[4] > 1000 || n[5] > 1000 || n[6] > 1000
        || lines[7].empty())
        return false;
    // Built in a local and copied at the end, so a refused entry never changes t.
    RegisteredThrottle read;
    read.Pid = static_cast<long>(n[0]);
    read.Started = n[1];
    read.OwnerPid = static_cast<long>(n[2]);
    read.OwnerStarted = n[3];
    read.DeviceIndex = static_cast<int>(n[4]);
    read.ComPort = static_cast<int>(n[5]);
    read.DrivenComPort = static_cast<int>(n[6]);
    read.WorkDir = lines[7];
    t = read;
    return true;
}

bool RegisterThrottle(const std::filesystem::path& folder, const RegisteredThrottle& t)
{
    // An empty folder means there is no registry. The atomic write keeps a reader from seeing half
    // an entry.
    return !folder.empty() && WriteFileAtomically(EntryPath(folder, t.Pid), FormatRegistryEntry(t));
}

void UnregisterThrottle(const std::filesystem::path& folder, long pid)
{
    if (folder.empty())
        return;
    std::error_code ec;
    // The error_code overload reports a missing file or a failed removal without throwing; both
    // are ignored.
    std::filesystem::remove(EntryPath(folder, pid), ec);
}

std::vector<RegisteredThrottle> ReadThrottleRegistry(const std::filesystem::path& folder)
{
    std::vector<RegisteredThrottle> entries;
    if (folder.empty())
        return entries;
    std::error_code ec;
    // A missing or unreadable folder sets ec, and the loop then yields nothing.
    std::filesystem::directory_iterator it(folder, ec);
    // Bounded: a folder of our own holds one entry per running Trelvi.
    constexpr std::size_t MaxEntries = 1000;
    for (; !ec && it != std::filesystem::directory_iterator() && entries.size() < MaxEntries; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names starting "trelvi-" and ending ".run" are read. The length check keeps the
        // suffix comparison in range.
        if (name.rfind(EntryPrefix, 0) != 0 || name.size() < 5 || name.compare(name.size() - 4, 4, EntrySuffix) != 0)
            continue;
        std::vector<std::string> lines;
        RegisteredThrottle t;
        // Reading up to nine lines lets an overlong file show a ninth line, so the parser refuses
        // it. An entry is also skipped when its name does not match its own pid, for example
        // trelvi-5.run holding pid 6.
        if (ReadTextLines(it->path(), lines, EntryLines + 1) && ParseRegistryEntry(JoinCrLf(lines), t)
            && it->path().filename() == EntryPath(folder, t.Pid).filename())
            entries.push_back(t);
    }
    return entries;
}

#ifdef _WIN32

std::filesystem::path ThrottleRegistryFolder()
{
    return {}; // Trelvi windows end with the console session; nothing is recorded.
}

long OwnProcessId()
{
    return 0;
}

// With these Windows definitions, every process looks as if it does not run and no signal is sent.
bool ProcessStartTime(long, std::uint64_t&)
{
    return false;
}

bool IsSameProcess(long, std::uint64_t, const std::string&)
{
    return false;
}

bool AskThrottleToEnd(const RegisteredThrottle&, const std::string&)
{
    return false;
}

bool KillThrottle(const RegisteredThrottle&, const std::string&)
{
    return false;
}

#else

namespace {

bool OwnPrivateFolder(const std::filesystem::path& folder)
{
    // The mkdir result is ignored because an existing folder is fine. lstat does not follow links,
    // so a link is refused, as is a folder that is not owned by the effective user or that group
    // or others may write.
    mkdir(folder.c_str(), 0700);
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// The program file's name of a running process, without a " (deleted)"
// that an updated program file leaves.
std::string ProgramName(long pid)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    char target[4096];
    // readlink adds no terminating zero, so exactly n bytes are used. A failure gives an empty
    // name, which never matches a non-empty programName.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return {};
    std::string path(target, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return std::filesystem::path(path).filename().string();
}

bool Signal(const RegisteredThrottle& t, const std::string& programName, int signal)
{
    // Identity is checked right before the signal, so a pid that now belongs to another process is
    // left alone.
    return IsSameProcess(t.Pid, t.Started, programName) && kill(static_cast<pid_t>(t.Pid), signal) == 0;
}

} // namespace

std::filesystem::path ThrottleRegistryFolder()
{
    std::filesystem::path folder;
    const char* own = std::getenv("TRELVO_RUN_DIR");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An absolute TRELVO_RUN_DIR is taken as given. XDG_RUNTIME_DIR must itself pass the
    // private-folder check first. Otherwise uid 1000, for example, gets /tmp/trelvo-1000.
    if (own && *own == '/')
        folder = own;
    else if (runtime && *runtime == '/' && OwnPrivateFolder(runtime))
        folder = std::filesystem::path(runtime) / "trelvo";
    else
        folder = "/tmp/trelvo-" + std::to_string(geteuid());
    // The chosen folder is checked too; an empty result makes registering, reading and removing do
    // nothing.
    return OwnPrivateFolder(folder) ? folder : std::filesystem::path();
}

long OwnProcessId()
{
    return static_cast<long>(getpid());
}

bool ProcessStartTime(long pid, std::uint64_t& started)
{
    if (pid <= 0)
        return false;
    std::vector<std::string> lines;
    if (!ReadTextLines("/proc/" + std::to_string(pid) + "/stat", lines, 1) || lines.empty())
        return false;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so the fields are counted from the last ')'. The start time is field 22.
    const std::string& line = lines[0];
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<std::string> fields;
    std::size_t i = close + 1;
    // Only the 20 fields from the state up to the start time are needed.
    while (i < line.size() && fields.size() < 20) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t end = line.find(' ', i);
        fields.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return false;
    // The raw value is compared exactly against the recorded one and is never converted to a time.
    return ParseUnsignedLine(fields[19], started);
}

bool IsSameProcess(long pid, std::uint64_t started, const std::string& programName)
{
    std::uint64_t now = 0;
    if (!ProcessStartTime(pid, now) || now != started)
        return false;
    // An empty programName skips the name check, as the owner check below uses.
    return programName.empty() || ProgramName(pid) == programName;
}

bool AskThrottleToEnd(const RegisteredThrottle& t, const std::string& programName)
{
    // Trelvi may catch SIGTERM and close; SIGKILL cannot be caught.
    return Signal(t, programName, SIGTERM);
}

bool KillThrottle(const RegisteredThrottle& t, const std::string& programName)
{
    return Signal(t, programName, SIGKILL);
}

#endif

std::filesystem::path RegistryWorkDir(const std::filesystem::path& workDir)
{
    std::error_code ec;
    // canonical needs the folder to exist. Otherwise absolute plus lexically_normal drops "." and
    // ".." without resolving links, and the result may be empty if that fails too.
    std::filesystem::path dir = std::filesystem::canonical(workDir, ec);
    if (ec)
        dir = std::filesystem::absolute(workDir, ec).lexically_normal();
    return dir;
}

std::vector<RegisteredThrottle> OrphanedThrottles(
    const std::filesystem::path& folder, const std::filesystem::path& workDir, const std::string& programName)
{
    std::vector<RegisteredThrottle> orphans;
    const std::string ownWorkDir = RegistryWorkDir(workDir).string();
    for (const RegisteredThrottle& t : ReadThrottleRegistry(folder)) {
        // The recorded process has ended, or its pid was reused by another start or program, so
        // the stale entry is removed.
        if (!IsSameProcess(t.Pid, t.Started, programName)) {
            UnregisterThrottle(folder, t.Pid);
            continue;
        }
        // Working folders are compared as exact strings. The owner counts as running when any
        // process has its pid and start time, so an entry with owner pid 0 is always an orphan.
        if (t.WorkDir != ownWorkDir || IsSameProcess(t.OwnerPid, t.OwnerStarted, {}))
            continue;
        orphans.push_back(t);
    }
    return orphans;
}

} // namespace tvx
