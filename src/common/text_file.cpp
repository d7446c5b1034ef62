#include "text_file.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tvx {

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Read through the stream, not its buffer: a folder opens as a stream
    // here, and a failing read (a folder, a disk error) must be a failed
    // read, not an exception out of the buffer that would end the program.
    std::string data;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        data.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return false;
    bytes = std::move(data);
    return true;
}

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string current;
    bool pending = false; // a line has started (even if empty so far)
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    if (pending)
        lines.push_back(std::move(current));
    return lines;
}

bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    lines = SplitLines(bytes);
    return true;
}

std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    std::size_t size = 0;
    for (const auto& l : lines)
        size += l.size() + 2;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

namespace {

bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code ec;
    // Through a symbolic link, replace the file it names: renaming over the
    // link itself would turn it into a plain file and leave the linked file
    // with the old contents.
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            target = std::move(resolved);
    }
    std::filesystem::path temp = target;
    std::random_device rd;
    temp += ".tmp" + std::to_string(rd() % 1000000u);
#ifdef _WIN32
    std::FILE* file = _wfopen(temp.c_str(), L"wbx");
#else
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
#endif
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = FlushToDisk(file) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(temp, ec);
    return ok;
}

std::string OneLine(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

int ParseIntegerLine(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX; // saturate rather than overflow on absurd input
    }
    return static_cast<int>(negative ? -value : value);
}

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index)
{
    static const std::string empty;
    return index < lines.size() ? lines[index] : empty;
}

} // namespace tvx
