/*
 * Prepares the management window's transfers: whether an upload needs the user's consent first,
 * the job built from the selected device, and a free backup file name. The backup name joins the
 * time stamp, the address and a file-safe form of the throttle name, then adds a number until the
 * name is free.
 */
#include "transfer_start.h"

#include "vehicle_files.h"

#include <cstdio>
#include <system_error>

namespace tvx {

bool AsksBeforeTransfer(TransferKind kind, const CharTables& tables)
{
    return kind == TransferKind::Upload && !tables.WinTabRead;
}

TransferJob TransferJobFor(TransferKind kind, const TrelvoState& state)
{
    TransferJob job;
    job.Kind = kind;
    job.SelectedDevice = state.SelectedDevice;
    // A selected device outside the table still copies its index into the job, but leaves ComPort
    // as TransferJob sets it by default.
    if (state.SelectedDevice >= 0 && state.SelectedDevice < DeviceCount)
        job.ComPort = state.DeviceTable[static_cast<std::size_t>(state.SelectedDevice)].ComPort;
    job.NamesFile = NamesFilePath(state.WorkDir, state.SelectedDevice);
    return job;
}

namespace {

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A throttle's name (Windows-1252) as part of a file name: umlauts spelt
// out, letters, digits, blanks and "-" kept, anything else (path
// separators, ":", characters a file system may refuse) as "_".
std::string FileNamePart(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        switch (static_cast<unsigned char>(c)) {
        case 0xE4:
            out += "ae";
            continue;
        case 0xF6:
            out += "oe";
            continue;
        case 0xFC:
            out += "ue";
            continue;
        case 0xC4:
            out += "Ae";
            continue;
        case 0xD6:
            out += "Oe";
            continue;
        case 0xDC:
            out += "Ue";
            continue;
        case 0xDF:
            out += "ss";
            continue;
        default:
            break;
        }
        // Any byte not mapped above and not an ASCII letter, digit, blank or hyphen becomes '_',
        // so '/', '\\', ':' and '.' never reach the name.
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
        out.push_back(plain ? c : '_');
    }
    // Windows drops trailing blanks and dots from a name.
    const std::size_t end = out.find_last_not_of(' ');
    // A name of only blanks gives an empty part, and the stem then gets no separating blank.
    return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

} // namespace

std::filesystem::path NewBackupFile(
    const std::filesystem::path& workDir, const BackupStamp& stamp, int address, const std::string& throttleName)
{
    const std::filesystem::path folder = workDir / BackupFolderName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return {};
    const std::string name = FileNamePart(throttleName);
    // TwoDigits pads a month of 3 to "03"; address 12 with an empty name ends the stem at "TVX12".
    const std::string stem = std::to_string(stamp.Year) + "-" + TwoDigits(stamp.Month) + "-" + TwoDigits(stamp.Day)
        + " " + TwoDigits(stamp.Hour) + "-" + TwoDigits(stamp.Minute) + " TVX" + std::to_string(address)
        + (name.empty() ? "" : " " + name);
    // More backups of one throttle in one minute than this are no use.
    constexpr int MaxSameMinute = 1000;
    for (int n = 1; n <= MaxSameMinute; ++n) {
        std::filesystem::path file
            = folder / (stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".tfz");
        // Using symlink_status makes a dangling link count as taken; after 1000 taken names the
        // empty path is returned.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            return file;
    }
    return {};
}

} // namespace tvx
