#include "port_lock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvx {

std::vector<std::string> PortLockFolders()
{
    std::vector<std::string> folders { "/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
        "/var/tmp", "/var/lock/lockdev", "/run/lock" };
    const char* temp = std::getenv("TMPDIR");
    if (temp && *temp)
        folders.emplace_back(temp);
    return folders;
}

std::string PortLockName(const std::string& devicePath)
{
    std::string name = devicePath;
    const std::string dev = "/dev/";
    if (name.compare(0, dev.size(), dev) == 0)
        name.erase(0, dev.size());
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return "LCK.." + name;
}

long PortLockPid(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    long pid = 0;
    bool digits = false;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && pid < 100000000; ++i) {
        pid = pid * 10 + (bytes[i] - '0');
        digits = true;
    }
    if (digits)
        return pid;
    if (bytes.size() == 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, bytes.data(), 4);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

#ifdef _WIN32

bool PortLockedByLiveProcess(const std::string&, const std::vector<std::string>&)
{
    return false; // Windows opens ports exclusively; there are no lock files.
}

bool ProcessEnded(long)
{
    return false;
}

#else

namespace {

// At most the first bytes of a plain file; never blocks on a pipe.
bool ReadLockFile(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[128];
    const ssize_t n = ok ? read(fd, buffer, sizeof buffer) : -1;
    close(fd);
    if (n < 0)
        return false;
    bytes.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ProcessLives(long pid)
{
    if (pid <= 0 || pid > 0x3FFFFFFF)
        return false;
    return (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) && !ProcessEnded(pid);
}

// The state letter of /proc/PID/stat ('Z' for a zombie), 0 when unknown.
char ProcessState(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0)
        return 0;
    // "pid (name) S ...": the name may hold blanks and parentheses.
    const std::string line(buffer, static_cast<std::size_t>(n));
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

} // namespace

bool ProcessEnded(long pid)
{
    const char state = ProcessState(pid);
    return state == 'Z' || state == 'X';
}

bool PortLockedByLiveProcess(const std::string& devicePath, const std::vector<std::string>& folders)
{
    const std::string name = PortLockName(devicePath);
    for (const std::string& folder : folders) {
        std::string bytes;
        std::string path = folder;
        path += '/';
        path += name;
        if (ReadLockFile(path, bytes) && ProcessLives(PortLockPid(bytes)))
            return true;
    }
    return false;
}

#endif

} // namespace tvx
