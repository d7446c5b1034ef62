// Line-oriented text files as both programs write them: single-byte
// Windows-1252 text, every line ended by CR LF.
#pragma once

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

// Replaces the file with the bytes so that it is either the old file or the
// complete new one: written to a temporary file beside it and renamed into
// place. The file keeps its permission bits (and owner and group where they
// can be kept). A file the user may not write is not replaced. Where no
// temporary file can be made or renamed (a folder the user may not write),
// an existing writable file is written in place. False on any failure; the
// old file then stays as it was.
// Through symbolic links the file they lead to is written and the links
// stay, also where that file does not exist yet. Only a plain file is ever
// replaced: a device, a named pipe or a folder is refused and left alone.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The temporary file of a save on Windows, and the start of the names of a
// save's temporary files elsewhere (which end in a random part and ".tmp",
// are created new for each save and never reused): beside the file, short,
// so that any file name leaves room for it.
std::filesystem::path SaveTemporaryPath(const std::filesystem::path& file);

// The text with every CR and LF replaced by a blank: a line break inside a
// value would shift every later line of a file with a fixed line layout.
std::string OneLine(const std::string& text);

// Integer of a line: leading blanks and tabs skipped, optional sign, then
// the decimal digits up to the first other character; 0 without digits.
int ParseIntegerLine(const std::string& line);

// Line i of a split file, or "" past its end.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t index);

} // namespace tvx
