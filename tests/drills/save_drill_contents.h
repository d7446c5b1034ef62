// The three files the drills save, each in an old and a new version that
// differ in every line, written by the programs' own save functions.
#pragma once

#include "settings.h"
#include "vehicle_files.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tvx::drill {

enum class SavedFile { Vehicles, Settings, Names };

inline const char* SavedFileName(SavedFile kind)
{
    switch (kind) {
    case SavedFile::Vehicles:
        return "Loks.tfz";
    case SavedFile::Settings:
        return "Trelvo.ini";
    case SavedFile::Names:
        return "TFZnames3.tnf";
    }
    return "";
}

inline bool ParseSavedFile(const std::string& text, SavedFile& kind)
{
    for (SavedFile k : { SavedFile::Vehicles, SavedFile::Settings, SavedFile::Names }) {
        if (text == SavedFileName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// version 0 is the old file, 1 the new one; the new one is longer, so a
// save of it needs more room than the old file takes.
inline bool SaveVersion(SavedFile kind, const std::filesystem::path& file, int version)
{
    const std::string tag = version == 0 ? "Alt" : "Neu-L\xE4nger";
    if (kind == SavedFile::Settings) {
        StoredDeviceTable table {};
        for (int i = 0; i < DeviceCount; ++i) {
            table[static_cast<std::size_t>(i)].Name = tag + " Fahrregler " + std::to_string(i);
            table[static_cast<std::size_t>(i)].Type = "TVX5100 12V";
            table[static_cast<std::size_t>(i)].ComPort = version == 0 ? i + 1 : i + 20;
        }
        return WriteSettings(file, table);
    }
    auto table = std::make_unique<RecordTable>();
    for (int n = 1; n <= RecordCount; ++n) {
        VehicleRecord& r = (*table)[static_cast<std::size_t>(n)];
        r = DefaultRecord();
        r.Name = tag + " " + std::to_string(n);
        r.Umax = version == 0 ? 12.0f : 10.5f;
        r.Tbes = static_cast<float>(version * 10 + n % 7);
        r.Text = tag + " Text " + std::to_string(n);
    }
    return kind == SavedFile::Vehicles ? WriteVehicleFile(file, *table) : WriteNamesFile(file, *table);
}

} // namespace tvx::drill
