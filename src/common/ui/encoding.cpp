/*
 * Converts between Windows-1252 bytes and QString one character at a time through the code-page
 * tables, and between QString and std::filesystem paths.
 */
#include "encoding.h"

#include "code_page.h"

namespace tvx {

QString FromWin1252(const std::string& bytes)
{
    QString text;
    // Each byte becomes exactly one UTF-16 unit, so the byte count is the final length.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes)
        text.append(QChar(static_cast<char16_t>(Win1252ToUnicode(static_cast<unsigned char>(c)))));
    return text;
}

QString ShownText(const std::string& bytes)
{
    // Cutting at a byte never splits a character here. A 300-byte name shows its first 256
    // characters.
    return FromWin1252(bytes.size() > ShownTextLimit ? bytes.substr(0, ShownTextLimit) : bytes);
}

std::string ToWin1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text)
        bytes.push_back(UnicodeToWin1252(ch.unicode()).value_or('?'));
    return bytes;
}

std::filesystem::path ToPath(const QString& path)
{
#ifdef _WIN32
    // The wide form keeps non-ANSI characters; elsewhere toStdString yields UTF-8.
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
