/*
 * Converts the stored device table to and from its settings text: three lines per device (name,
 * type, port), joined with CR LF and saved with an atomic replace. Readers take at most the first
 * 51 lines. A missing file is created with default names, while a file that exists but cannot be
 * read is left untouched.
 */
#include "settings.h"

#include "text_file.h"

#include <vector>

namespace tvx {

std::string DefaultDeviceName(int index)
{
    return "TVX Adr." + std::to_string(index);
}

std::string FormatSettings(const StoredDeviceTable& table)
{
    std::vector<std::string> lines;
    // 17 devices times three lines gives the 51 lines of the file.
    lines.reserve(DeviceCount * 3);
    for (const auto& d : table) {
        // OneLine keeps a CR or LF inside a name or type from shifting every later block.
        lines.push_back(OneLine(d.Name));
        lines.push_back(OneLine(d.Type));
        // A negative port is written as 0, the "not found" value.
        lines.push_back(std::to_string(d.ComPort < 0 ? 0 : d.ComPort));
    }
    return JoinCrLf(lines);
}

namespace {

// Reading stops after these 51 lines, so any trailing text is never read.
constexpr std::size_t SettingsLines = DeviceCount * 3;

void ParseSettingsLines(const std::vector<std::string>& lines, StoredDeviceTable& table)
{
    for (int i = 0; i < DeviceCount; ++i) {
        const std::size_t base = static_cast<std::size_t>(i) * 3;
        table[i].Name = LineAt(lines, base);
        table[i].Type = LineAt(lines, base + 1);
        table[i].ComPort = ParseIntegerLine(LineAt(lines, base + 2));
    }
}

} // namespace

void ParseSettings(const std::string& bytes, StoredDeviceTable& table)
{
    ParseSettingsLines(SplitLines(bytes), table);
}

SettingsOutcome ReadSettings(const std::filesystem::path& file, StoredDeviceTable& table)
{
    std::vector<std::string> lines;
    if (ReadTextLines(file, lines, SettingsLines)) {
        ParseSettingsLines(lines, table);
        return SettingsOutcome::Read;
    }
    StoredDeviceTable defaults;
    for (int i = 0; i < DeviceCount; ++i)
        defaults[i].Name = DefaultDeviceName(i);
    // Cleared before the existence check, so every path below that fails returns an empty table.
    table = StoredDeviceTable {};
    // Never replace a file that exists but could not be read. A dangling
    // link counts as no file: the save writes the file it names.
    std::error_code ec;
    // An error from the check counts as an existing file, so a file in an unknown state is never
    // overwritten.
    if (std::filesystem::exists(file, ec) || ec)
        return SettingsOutcome::ReadFailed;
    if (!WriteSettings(file, defaults))
        return SettingsOutcome::CreateFailed;
    table = defaults;
    return SettingsOutcome::Created;
}

bool WriteSettings(const std::filesystem::path& file, const StoredDeviceTable& table)
{
    return WriteFileAtomically(file, FormatSettings(table));
}

bool ReadSettingsForThrottle(const std::filesystem::path& file, StoredDeviceTable& table)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, SettingsLines))
        return false;
    ParseSettingsLines(lines, table);
    return true;
}

} // namespace tvx
