#include "port_lock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <cerrno>
#include <climits>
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

std::string PortLockPath(const std::string&, const std::vector<std::string>&)
{
    return {}; // Windows opens ports exclusively; there are no lock files.
}

PortLockState CheckPortLock(const std::string&)
{
    return PortLockState::Free;
}

bool ProcessEnded(long)
{
    return false;
}

#else

namespace {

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

// The process a plain lock file names, read without following a link and
// without blocking; 0 when it cannot be read or names none.
long LockFilePid(const std::string& path, const struct stat& named)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat opened;
    char buffer[128];
    ssize_t n = -1;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino)
        n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n < 0 ? 0 : PortLockPid(std::string(buffer, static_cast<std::size_t>(n)));
}

// Whether this user may remove the file from its folder: write access to
// the folder and, in a sticky one, the file's or the folder's ownership.
bool MayRemove(const std::string& folder, const struct stat& file)
{
    if (geteuid() == 0)
        return true;
    struct stat dir;
    if (stat(folder.c_str(), &dir) != 0 || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    return !(dir.st_mode & S_ISVTX) || file.st_uid == geteuid() || dir.st_uid == geteuid();
}

} // namespace

bool ProcessEnded(long pid)
{
    const char state = ProcessState(pid);
    return state == 'Z' || state == 'X';
}

std::string PortLockPath(const std::string& devicePath, const std::vector<std::string>& folders)
{
    const std::string name = PortLockName(devicePath);
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (access(folder.c_str(), R_OK) != 0 || (stat(path.c_str(), &st) != 0 && access(folder.c_str(), W_OK) != 0))
            continue;
        // Named by the folder's real place (/var/lock is a link to /run/lock
        // on Debian), as the user finds it in the help.
        char real[PATH_MAX];
        return realpath(folder.c_str(), real) ? std::string(real) + "/" + name : path;
    }
    return {};
}

PortLockState CheckPortLock(const std::string& lockPath)
{
    struct stat st;
    if (lockPath.empty() || lstat(lockPath.c_str(), &st) != 0)
        return PortLockState::Free;
    if (!S_ISREG(st.st_mode))
        return PortLockState::Stuck;
    if (ProcessLives(LockFilePid(lockPath, st)))
        return PortLockState::Live;
    const std::string::size_type slash = lockPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : lockPath.substr(0, slash);
    return MayRemove(folder, st) ? PortLockState::Free : PortLockState::Stuck;
}

#endif

} // namespace tvx
