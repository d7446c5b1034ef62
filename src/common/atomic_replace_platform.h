// The two halves of safe saving that differ by platform, one file each:
// atomic_replace_posix.cpp, atomic_replace_windows.cpp.
#pragma once

#include "atomic_replace.h"

#include <filesystem>
#include <string>

namespace tvx {

// Attempts at a temporary file: on POSIX each tries a new random name, on
// Windows they wait 10 ms apart for another save of the same file.
constexpr int TemporaryAttempts = 200;
// Links followed on the way to a file, as the system's own limit for a path.
constexpr int MaxLinks = 40;

// Replaces target, a path without links, with the bytes as
// WriteFileAtomically promises.
bool ReplacePlainFile(const std::filesystem::path& target, const std::string& bytes);

} // namespace tvx
