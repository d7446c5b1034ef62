// The names file of one throttle ("TFZnames<index>.tnf") as Trelvi keeps
// it: read at start and on a switch, created when missing.
#pragma once

#include "vehicle_record.h"

#include <filesystem>

namespace tvx {

enum class NamesOutcome {
    Read, // the file's lines became the names
    Created, // there was none: all names "--------", file written
    CreateFailed, // it could not be read and was not (or could not be) written
};

// Names 1..255 from the file's first 255 lines (a missing line gives an
// empty name); the other fields of the records stay.
bool ReadNamesFile(const std::filesystem::path& file, RecordTable& table);

// Reads the file, or sets every name to "--------" and, when there is no
// file at all, writes it; an unreadable file is left as it is.
NamesOutcome LoadNamesFile(const std::filesystem::path& file, RecordTable& table);

} // namespace tvx
