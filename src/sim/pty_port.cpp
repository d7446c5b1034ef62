#include "pty_port.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tvx {

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// How many descriptors of other processes lead to the device, as far as this
// user may look (every process for root, its own processes otherwise); -1
// where the system offers no /proc to look in.
int OtherHolders(const std::string& device)
{
    DIR* processes = opendir("/proc");
    if (!processes)
        return -1;
    const std::string self = std::to_string(getpid());
    int holders = 0;
    while (const dirent* process = readdir(processes)) {
        const std::string pid = process->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        const std::string fdFolder = "/proc/" + pid + "/fd";
        DIR* fds = opendir(fdFolder.c_str());
        if (!fds)
            continue; // ended meanwhile, or another user's
        while (const dirent* fd = readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            char target[256];
            const std::string link = fdFolder + "/" + fd->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && device.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0)
                ++holders;
        }
        closedir(fds);
    }
    closedir(processes);
    return holders;
}

} // namespace

PtyClientWatch::PtyClientWatch()
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

PtyClientWatch::~PtyClientWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

int PtyClientWatch::Add(const std::string& path)
{
    return fd_ < 0 ? -1 : inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
}

void PtyClientWatch::Remove(int id)
{
    if (fd_ >= 0 && id >= 0)
        inotify_rm_watch(fd_, id);
}

std::vector<std::pair<int, int>> PtyClientWatch::Take()
{
    std::vector<std::pair<int, int>> changes;
    if (fd_ < 0)
        return changes;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event {};
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            const int delta = (event.mask & IN_OPEN) ? 1 : (event.mask & IN_CLOSE) ? -1 : 0;
            if (delta != 0)
                changes.emplace_back(event.wd, delta);
        }
    }
    return changes;
}

PtyPort::~PtyPort()
{
    Close();
}

bool PtyPort::Open(const std::string& linkPath, std::string& error)
{
    Close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    const char* name = nullptr;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || (name = ptsname(master_)) == nullptr) {
        error = SystemError("pseudo-terminal setup");
        Close();
        return false;
    }
    slavePath_ = name;
    ownSlave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ownSlave_ < 0) {
        error = SystemError(("open " + slavePath_).c_str());
        Close();
        return false;
    }
    // Our own descriptor is open before the watch starts: only clients count.
    clients_ = 0;
    if (watch_)
        watchId_ = watch_->Add(slavePath_);
    termios tio {};
    if (tcgetattr(ownSlave_, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B57600);
        cfsetospeed(&tio, B57600);
        tcsetattr(ownSlave_, TCSANOW, &tio);
    }

    // Link under a temporary name, then rename over the old one, so a
    // client never finds the name missing or stale halfway.
    const std::string temp = linkPath + ".new" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(slavePath_.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), linkPath.c_str()) != 0) {
        error = SystemError(("link " + linkPath).c_str());
        unlink(temp.c_str());
        Close();
        return false;
    }
    linkPath_ = linkPath;
    return true;
}

void PtyPort::Close()
{
    if (!linkPath_.empty()) {
        // Leave a link alone that someone has pointed elsewhere meanwhile.
        char target[256] = {};
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && slavePath_ == std::string(target, static_cast<std::size_t>(n)))
            unlink(linkPath_.c_str());
        linkPath_.clear();
    }
    if (watch_ && watchId_ >= 0)
        watch_->Remove(watchId_);
    watchId_ = -1;
    clients_ = 0;
    if (ownSlave_ >= 0) {
        close(ownSlave_);
        ownSlave_ = -1;
    }
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    slavePath_.clear();
}

void PtyPort::ClientsChanged(int delta)
{
    clients_ += delta;
    // The watch merges equal events that follow each other unread (two
    // opens, two closes), so the count alone can go wrong either way: at a
    // close, and when the count says nobody is left, the processes
    // themselves have the last word.
    if (delta < 0 || clients_ <= 0) {
        const int holders = OtherHolders(slavePath_);
        if (holders >= 0)
            clients_ = holders;
    }
    if (clients_ > 0)
        return;
    clients_ = 0;
    if (ownSlave_ >= 0)
        ioctl(ownSlave_, TIOCNXCL);
}

std::size_t PtyPort::Read(std::uint8_t* buffer, std::size_t size)
{
    if (master_ < 0)
        return 0;
    ssize_t n;
    do {
        n = read(master_, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtyPort::Write(const std::uint8_t* data, std::size_t size)
{
    while (master_ >= 0 && size > 0) {
        const ssize_t n = write(master_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace tvx
