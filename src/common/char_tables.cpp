/*
 * Loads two translation tables from text files and runs vehicle names through them in both
 * directions. LoadCharTables must fill a CharTables before EncodeVehicleName or DecodeVehicleName
 * use it, and its two flags record which files could be read.
 */
#include "char_tables.h"

#include "text_file.h"

#include <vector>

namespace tvx {

namespace {

template <std::size_t N> bool LoadTable(const std::filesystem::path& file, std::array<int, N>& table)
{
    std::vector<std::string> lines;
    // A table reports false only when ReadTextLines fails. Otherwise all N entries are parsed, so
    // a short file still fills every entry.
    if (!ReadTextLines(file, lines, N))
        return false;
    for (std::size_t i = 0; i < N; ++i)
        table[i] = ParseIntegerLine(LineAt(lines, i));
    return true;
}

constexpr char UnknownCodeSubstitute = '-';

} // namespace

void LoadCharTables(const std::filesystem::path& assetDir, CharTables& tables)
{
    tables.ScrollTabRead = LoadTable(assetDir / ScrollTabFileName, tables.scroll_tab);
    tables.WinTabRead = LoadTable(assetDir / WinTabFileName, tables.win_tab);
}

ThrottleName EncodeVehicleName(const std::string& name, const CharTables& tables)
{
    ThrottleName codes {};
    for (int i = 0; i < VehicleNameLength; ++i) {
        const unsigned char pc = i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : ' ';
        // The index is the unsigned byte, so 0..255 always lands inside win_tab's 256 entries; &
        // 0xFF keeps only the low byte of the stored int.
        codes[i] = static_cast<std::uint8_t>(tables.win_tab[pc] & 0xFF);
    }
    return codes;
}

std::string DecodeVehicleName(const ThrottleName& codes, const CharTables& tables)
{
    std::string name;
    for (std::uint8_t code : codes) {
        // This check comes before the lookup because scroll_tab has only 77 entries: code 77 or
        // above would read past its end.
        if (code >= ThrottleCharCount) {
            name.push_back(UnknownCodeSubstitute);
            continue;
        }
        const int pc = tables.scroll_tab[code] & 0xFF;
        if (pc != 0)
            name.push_back(static_cast<char>(pc));
    }
    return name;
}

} // namespace tvx
