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
        table[static_cast<std::size_t>(n)].Name = LineAt(lines, static_cast<std::size_t>(n - 1));
    return true;
}

NamesOutcome LoadNamesFile(const std::filesystem::path& file, RecordTable& table)
{
    if (ReadNamesFile(file, table))
        return NamesOutcome::Read;
    for (int n = 1; n <= RecordCount; ++n)
        table[static_cast<std::size_t>(n)].Name = EmptyRecordName;
    return WriteNamesFile(file, table) ? NamesOutcome::Created : NamesOutcome::CreateFailed;
}

} // namespace tvx
