#include "request_log.h"

#include <cerrno>
#include <cstring>

namespace tvx {

RequestLog::~RequestLog()
{
    if (file_)
        std::fclose(file_);
}

bool RequestLog::Open(const std::string& path, std::string& error)
{
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write log " + path + ": " + std::strerror(errno);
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
