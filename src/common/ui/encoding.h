// Conversions between the programs' Windows-1252 bytes and Qt's strings,
// used only where a widget shows or takes text.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

namespace tvx {

QString FromWin1252(const std::string& bytes);

// The most characters a widget is given of a name or free text: more than
// any field or list shows. A text of megabytes from a damaged file made each
// window that showed it take seconds and hundreds of MB; the record or table
// keeps the text whole.
constexpr std::size_t ShownTextLimit = 256;
// FromWin1252 of at most the first ShownTextLimit bytes.
QString ShownText(const std::string& bytes);
// Characters outside Windows-1252 become "?".
std::string ToWin1252(const QString& text);

// File paths: Qt's strings to the standard library's paths and back.
std::filesystem::path ToPath(const QString& path);
QString FromPath(const std::filesystem::path& path);

} // namespace tvx
