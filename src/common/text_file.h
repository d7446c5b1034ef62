// Line-oriented text files as both programs write them: single-byte
// Windows-1252 text, every line ended by CR LF.
#pragma once

// Saving goes through WriteFileAtomically, so that a file is never half written.
#include "atomic_replace.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

// The most bytes a reader takes from a file for the lines it needs. Every
// format holds far less; a file whose first lines are larger is damaged and
// reads as a file that cannot be opened, so that any file, whatever its size,
// costs bounded memory and time.
constexpr std::size_t MaxTextFileBytes = 8u * 1024u * 1024u;

// Whole file as bytes; false when it cannot be opened or read, is not a
// regular file or is larger than MaxTextFileBytes.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// Splits at CR LF, lone CR or lone LF. A final line without an end still
// counts; a file ending in a line end has no extra empty line.
std::vector<std::string> SplitLines(const std::string& bytes);

// Reads the first maxLines lines of a file (split as SplitLines does) and
// stops there; fewer when the file is shorter. False when it is not a regular
// file, cannot be opened or read, or its first lines exceed MaxTextFileBytes.
// Opening never blocks (a named pipe or a device is refused).
bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines, std::size_t maxLines);

// Joins lines, each ended by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

// The text with every CR and LF replaced by a blank: a line break inside a
// value would shift every later line of a file with a fixed line layout.
std::string OneLine(const std::string& text);

// Integer of a line: leading blanks and tabs skipped, optional sign, then
// the decimal digits up to the first other character; 0 without digits.
int ParseIntegerLine(const std::string& line);

// Line i of a split file, or "" past its end.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index);

} // namespace tvx
