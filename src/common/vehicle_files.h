// Vehicle files (*.tfz), their export table (.txt) and a throttle's names file.
#pragma once

#include "vehicle_record.h"

#include <filesystem>
#include <string>

namespace tvx {

// Fills the 255 records from firstIndex on (1: file table, 301: library).
// Reads only the 2550 lines the format has. False when the file cannot be
// opened (also: not a regular file, or damaged beyond any size a vehicle file
// can have); the table is then unchanged.
bool ReadVehicleFile(const std::filesystem::path& file, RecordTable& table, int firstIndex);
// The same from a file's bytes: short or damaged content reads as empty names
// and zero numbers. A firstIndex whose 255 records do not fit leaves the table.
void ParseVehicleFile(const std::string& bytes, RecordTable& table, int firstIndex);

// Bytes of a vehicle file for records 1..255.
std::string FormatVehicleFile(const RecordTable& table);
// Writes records 1..255 (temporary file, then renamed into place). False on
// any failure; a previous file then stays as it was.
bool WriteVehicleFile(const std::filesystem::path& file, const RecordTable& table);

// The vehicle file's path with its extension replaced by ".txt".
std::filesystem::path ExportPath(const std::filesystem::path& vehicleFile);
std::string FormatExportFile(const RecordTable& table);
// False on failure, and when exportFile is the vehicle file itself.
bool WriteExportFile(
    const std::filesystem::path& exportFile, const std::filesystem::path& vehicleFile, const RecordTable& table);

// "TFZnames<index>.tnf" in dir.
std::filesystem::path NamesFilePath(const std::filesystem::path& dir, int throttleIndex);
bool WriteNamesFile(const std::filesystem::path& file, const RecordTable& table);

} // namespace tvx
