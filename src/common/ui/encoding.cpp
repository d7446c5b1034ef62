#include "encoding.h"

#include <array>

namespace tvx {

namespace {

// Unicode of 0x80..0x9F in Windows-1252; 0 marks the five unused codes.
constexpr std::array<char16_t, 32> High = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

QString FromWin1252(const std::string& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c < 0xA0 && High[c - 0x80] != 0)
            text.append(QChar(High[c - 0x80]));
        else
            text.append(QChar(static_cast<char16_t>(c))); // unused codes keep their C1 value, so they round-trip
    }
    return text;
}

QString ShownText(const std::string& bytes)
{
    return FromWin1252(bytes.size() > ShownTextLimit ? bytes.substr(0, ShownTextLimit) : bytes);
}

std::string ToWin1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u < 0xA0 && High[u - 0x80] == 0)) {
            bytes.push_back(static_cast<char>(u));
            continue;
        }
        char out = '?';
        for (std::size_t i = 0; i < High.size(); ++i) {
            if (High[i] == u && u != 0) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.push_back(out);
    }
    return bytes;
}

std::filesystem::path ToPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(path.toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QString::fromStdString(path.string());
#endif
}

} // namespace tvx
