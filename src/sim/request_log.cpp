#include "request_log.h"

#include "atomic_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

RequestLog::~RequestLog()
{
    if (file_)
        std::fclose(file_);
}

bool RequestLog::Open(const std::string& path, std::string& error)
{
    // A plain file only, opened without blocking: a named pipe would hold the
    // simulator before it could serve anything or hear a signal, and opening
    // a device can already change it. Links as the save follows them.
    std::filesystem::path target;
    struct stat st { };
    if (!ResolveWriteTarget(path, target) || (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        error = "cannot write log " + path + ": not a plain file";
        return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write log " + path + ": " + std::strerror(errno);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || ftruncate(fd, 0) != 0 || (file_ = fdopen(fd, "w")) == nullptr) {
        error = "cannot write log " + path + ": not a plain file";
        close(fd);
        return false;
    }
    return true;
}

void RequestLog::Write(
    std::int64_t micros, const std::string& port, bool request, const std::uint8_t* data, std::size_t size)
{
    if (!file_)
        return;
    static const char Hex[] = "0123456789ABCDEF";
    std::string line = std::to_string(micros);
    line += ' ';
    line += port;
    line += request ? " req" : " rep";
    for (std::size_t i = 0; i < size; ++i) {
        line += ' ';
        line += Hex[data[i] >> 4];
        line += Hex[data[i] & 15];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    // Tests read the log while the simulator runs.
    std::fflush(file_);
}

} // namespace tvx
