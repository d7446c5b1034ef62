// The record of started Trelvi on Linux and other POSIX systems: /proc for
// processes, signals, and a run folder that only this user can make.
#include "throttle_registry_platform.h"

#include "decimal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

// At most size - 1 bytes of a small system file; false when it cannot be read.
bool ReadSmallFile(const char* path, char* buffer, std::size_t size, std::size_t& got)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ssize_t n;
    do {
        n = read(fd, buffer, size - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return false;
    got = static_cast<std::size_t>(n);
    buffer[got] = '\0';
    return true;
}

// A real folder (not a link) of this user that nobody else may write;
// private: nobody else may enter it either.
bool OwnFolder(const std::filesystem::path& folder, bool privateToUs)
{
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & (privateToUs ? 077 : 022)) == 0;
}

// Makes the folder (0700) when it is missing; true when it is then a folder
// of our own as OwnFolder says.
bool MakeOwnFolder(const std::filesystem::path& folder, bool privateToUs)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return OwnFolder(folder, privateToUs);
}

// "~/.local/state/trelvo", each step a folder of ours that nobody else may
// write, so that nobody else can have made any of them first.
std::filesystem::path HomeFolder(std::string& tried)
{
    const char* home = std::getenv("HOME");
    const bool usable = home && *home == '/';
    const std::filesystem::path base(usable ? home : "~");
    std::filesystem::path folder = base / ".local" / "state" / "trelvo";
    tried += (tried.empty() ? "" : ", ") + folder.string();
    if (!usable)
        return {};
    // The home folder itself may be reached through a link.
    struct stat st;
    if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0)
        return {};
    if (!MakeOwnFolder(base / ".local", false) || !MakeOwnFolder(base / ".local" / "state", false)
        || !MakeOwnFolder(folder, true))
        return {};
    return folder;
}

} // namespace

long OwnProcessId()
{
    return static_cast<long>(getpid());
}

bool ProcessStartTime(long pid, std::uint64_t& started)
{
    if (pid <= 0)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    char buffer[1024];
    std::size_t got = 0;
    if (!ReadSmallFile(path, buffer, sizeof buffer, got))
        return false;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so the fields are counted from the last ')'. The start time is field 22.
    const std::string line(buffer, got);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<std::string> fields;
    std::size_t i = close + 1;
    while (i < line.size() && fields.size() < 20) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t end = line.find(' ', i);
        fields.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    // fields[0] is field 3 (the state), so field 22 is fields[19]. A zombie has ended.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || fields[19].empty())
        return false;
    const std::optional<std::uint64_t> value = ReadDecimal(fields[19], 20);
    if (value)
        started = *value;
    return value.has_value();
}

std::filesystem::path ProcessProgram(long pid)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return {};
    std::string path(target, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

bool SameProgramFile(const std::filesystem::path& running, const std::filesystem::path& program)
{
    return !running.empty() && running == program;
}

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string BootId()
{
    char buffer[128];
    std::size_t got = 0;
    if (!ReadSmallFile("/proc/sys/kernel/random/boot_id", buffer, sizeof buffer, got))
        return {};
    std::string id(buffer, got);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

bool SignalProcess(long pid, bool killIt)
{
    return pid > 0 && kill(static_cast<pid_t>(pid), killIt ? SIGKILL : SIGTERM) == 0;
}

RegistryFolder PlatformRegistryFolder()
{
    RegistryFolder found;
    const char* own = std::getenv("TRELVO_RUN_DIR");
    if (own && *own == '/') {
        found.Tried = own;
        if (MakeOwnFolder(own, true))
            found.Path = own;
        return found;
    }
    // The session's own folder, never made here: one that is not ours alone
    // (another user's, or open to others) is not used at all.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        const std::filesystem::path folder = std::filesystem::path(runtime) / "trelvo";
        found.Tried = folder.string();
        if (OwnFolder(runtime, true) && MakeOwnFolder(folder, true)) {
            found.Path = folder;
            return found;
        }
    }
    found.Path = HomeFolder(found.Tried);
    return found;
}

bool ReadRecordFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()
        && static_cast<std::size_t>(st.st_size) <= maxBytes;
    std::string data;
    if (ok) {
        data.resize(maxBytes + 1);
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = read(fd, &data[got], data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // A record that grew while it was read is as damaged as a large one.
        ok = ok && got <= maxBytes;
        data.resize(got);
    }
    close(fd);
    if (ok)
        bytes = std::move(data);
    return ok;
}

} // namespace tvx
