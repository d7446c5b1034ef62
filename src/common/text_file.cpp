#include "text_file.h"

#include "decimal.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include "windows_file_checks.h"

#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvx {

namespace {

// A regular file opened for reading. Opening never blocks: a named pipe
// opened for reading would wait for a writer for ever, so the file is opened
// without blocking and refused unless it is a regular file.
class InFile {
public:
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    InFile() = default;
    ~InFile()
    {
        if (fd_ >= 0) {
#ifdef _WIN32
            _close(fd_);
#else
            close(fd_);
#endif
        }
    }

    bool Open(const std::filesystem::path& path)
    {
#ifdef _WIN32
        // Every sharing allowed, delete included: a save of the same file by
        // the other program renames over it meanwhile instead of failing. A
        // folder fails here: it opens only with FILE_FLAG_BACKUP_SEMANTICS.
        if (IsDeviceName(path))
            return false;
        const HANDLE handle
            = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        if (IsRegularFile(handle))
            fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
        if (fd_ < 0)
            CloseHandle(handle);
        return fd_ >= 0;
#else
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        struct stat st;
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        const int flags = fcntl(fd_, F_GETFL);
        return flags >= 0 && fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
#endif
    }

    // Bytes read, 0 at the end, negative on a read error.
    long Read(char* buffer, std::size_t size)
    {
        for (;;) {
#ifdef _WIN32
            const long n = _read(fd_, buffer, static_cast<unsigned>(size));
#else
            const long n = static_cast<long>(read(fd_, buffer, size));
#endif
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

private:
    int fd_ = -1;
};

constexpr std::size_t ChunkSize = 65536;

} // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes)
{
    InFile in;
    if (!in.Open(path))
        return false;
    std::string data;
    std::vector<char> chunk(ChunkSize);
    for (;;) {
        const long n = in.Read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        data.append(chunk.data(), static_cast<std::size_t>(n));
        if (data.size() > MaxTextFileBytes)
            return false;
    }
    bytes = std::move(data);
    return true;
}

namespace {

// Cuts lines from bytes that may come in pieces: a line ends at CR LF, a lone
// CR or a lone LF, also where a CR LF is split between two pieces. A final
// line without an end counts once Finish is called; a text ending in a line
// end has no extra empty line.
class LineCutter {
public:
    // maxBytes bounds the bytes taken up to the end of any line kept.
    explicit LineCutter(std::size_t maxBytes)
        : maxBytes_(maxBytes)
    {
    }

    // Cuts [begin, end) into lines until `lines` holds `wanted`. False when
    // a line would end beyond maxBytes; nothing of it is kept then.
    bool Feed(const char* begin, const char* end, std::vector<std::string>& lines, std::size_t wanted)
    {
        const char* p = begin;
        while (p < end && lines.size() < wanted) {
            if (afterCr_) {
                afterCr_ = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* lineEnd = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
            // Checked before the text is kept, so memory never grows past the bound.
            if (taken_ + static_cast<std::size_t>(lineEnd - begin) > maxBytes_)
                return false;
            current_.append(p, lineEnd);
            pending_ = pending_ || lineEnd > p;
            if (lineEnd == end) {
                p = end;
                break;
            }
            lines.push_back(std::move(current_));
            current_.clear();
            pending_ = false;
            afterCr_ = *lineEnd == '\r';
            p = lineEnd + 1;
        }
        taken_ += static_cast<std::size_t>(p - begin);
        return true;
    }

    // The last line, when it has no line end.
    void Finish(std::vector<std::string>& lines, std::size_t wanted)
    {
        if (pending_ && lines.size() < wanted)
            lines.push_back(std::move(current_));
        current_.clear();
        pending_ = false;
    }

private:
    std::size_t maxBytes_;
    std::size_t taken_ = 0;
    std::string current_;
    bool pending_ = false; // a line has started (even if empty so far)
    bool afterCr_ = false; // an LF right after a CR ends nothing
};

constexpr std::size_t AllLines = static_cast<std::size_t>(-1);

} // namespace

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    LineCutter cutter(AllLines);
    cutter.Feed(bytes.data(), bytes.data() + bytes.size(), lines, AllLines);
    cutter.Finish(lines, AllLines);
    return lines;
}

bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines, std::size_t maxLines)
{
    InFile in;
    if (!in.Open(path))
        return false;
    std::vector<std::string> found;
    LineCutter cutter(MaxTextFileBytes);
    std::vector<char> chunk(ChunkSize);
    while (found.size() < maxLines) {
        const long n = in.Read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!cutter.Feed(chunk.data(), chunk.data() + n, found, maxLines))
            return false;
    }
    cutter.Finish(found, maxLines);
    lines = std::move(found);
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
    // Absurd input saturates rather than overflows.
    const auto value = static_cast<int>(ReadLeadingDecimal(std::string_view(line).substr(i), INT_MAX).Value);
    return negative ? -value : value;
}

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index)
{
    static const std::string empty;
    return index < lines.size() ? lines[index] : empty;
}

} // namespace tvx