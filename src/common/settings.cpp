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
    lines.reserve(DeviceCount * 3);
    for (const auto& d : table) {
        lines.push_back(OneLine(d.Name));
        lines.push_back(OneLine(d.Type));
        lines.push_back(std::to_string(d.ComPort < 0 ? 0 : d.ComPort));
    }
    return JoinCrLf(lines);
}

void ParseSettings(const std::string& bytes, StoredDeviceTable& table)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    for (int i = 0; i < DeviceCount; ++i) {
        const std::size_t base = static_cast<std::size_t>(i) * 3;
        table[i].Name = LineAt(lines, base);
        table[i].Type = LineAt(lines, base + 1);
        table[i].ComPort = ParseIntegerLine(LineAt(lines, base + 2));
    }
}

SettingsOutcome ReadSettings(const std::filesystem::path& file, StoredDeviceTable& table)
{
    std::string bytes;
    if (ReadFileBytes(file, bytes)) {
        ParseSettings(bytes, table);
        return SettingsOutcome::Read;
    }
    StoredDeviceTable defaults;
    for (int i = 0; i < DeviceCount; ++i)
        defaults[i].Name = DefaultDeviceName(i);
    // Never replace a file that exists but could not be read.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec && WriteSettings(file, defaults)) {
        table = defaults;
        return SettingsOutcome::Created;
    }
    table = StoredDeviceTable{};
    return SettingsOutcome::CreateFailed;
}

bool WriteSettings(const std::filesystem::path& file, const StoredDeviceTable& table)
{
    return WriteFileAtomically(file, FormatSettings(table));
}

bool ReadSettingsForThrottle(const std::filesystem::path& file, StoredDeviceTable& table)
{
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
        return false;
    ParseSettings(bytes, table);
    return true;
}

} // namespace tvx
