// The simulator's traffic log: one flushed line per request and per reply,
// "<microseconds since start> COMn req|rep XX XX ...".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tvx {

class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }

    void Write(std::int64_t micros, const std::string& port, bool request, const std::uint8_t* data, std::size_t size);

private:
    std::FILE* file_ = nullptr;
};

} // namespace tvx
