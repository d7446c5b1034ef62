#include "names_file.h"

#include "text_file.h"
#include "vehicle_files.h"

#include <string>
#include <vector>

namespace tvx {

bool ReadNamesFile(const std::filesystem::path& file, RecordTable& table)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, RecordCount))
        return false;
    for (int n = 1; n <= RecordCount; ++n)
        FileRecord(table, n).Name = LineAt(lines, static_cast<std::size_t>(n - 1));
    return true;
}

NamesOutcome LoadNamesFile(const std::filesystem::path& file, RecordTable& table)
{
    if (ReadNamesFile(file, table))
        return NamesOutcome::Read;
    for (int n = 1; n <= RecordCount; ++n)
        FileRecord(table, n).Name = EmptyRecordName;
    // Only a missing file is created. One that exists but cannot be read (no
    // rights, a special file, damaged beyond the reader's bounds) may still
    // hold the names of a Download: never replace it with empty names.
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
        return NamesOutcome::CreateFailed;
    return WriteNamesFile(file, table) ? NamesOutcome::Created : NamesOutcome::CreateFailed;
}

} // namespace tvx
