// Line-oriented text files as both programs write them: single-byte
// Windows-1252 text, every line ended by CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

// Whole file as bytes; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// Splits at CR LF, lone CR or lone LF. A final line without an end still
// counts; a file ending in a line end has no extra empty line.
std::vector<std::string> SplitLines(const std::string& bytes);

// Reads and splits a file; false when it cannot be opened.
bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// Joins lines, each ended by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

// Writes bytes to a temporary file beside the target and renames it into
// place, so the target is either the old file or the complete new one.
// False on any failure; the old file then stays as it was.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The text with every CR and LF replaced by a blank: a line break inside a
// value would shift every later line of a file with a fixed line layout.
std::string OneLine(const std::string& text);

// Integer of a line: leading blanks and tabs skipped, optional sign, then
// the decimal digits up to the first other character; 0 without digits.
int ParseIntegerLine(const std::string& line);

// Line i of a split file, or "" past its end.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index);

} // namespace tvx
