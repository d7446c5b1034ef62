// What a transfer of the management window starts from: the job for the
// selected device, and when the user is asked first.
#pragma once

#include "record_transfer.h"
#include "trelvo_state.h"

#include <filesystem>
#include <string>

namespace tvx {

// Without the character table every name goes out as code 0: an upload
// then goes ahead only on the user's Yes.
bool AsksBeforeTransfer(TransferKind kind, const CharTables& tables);

// The selected device's address and port (port 0 for an address outside
// the table) and its names file in the working folder.
TransferJob TransferJobFor(TransferKind kind, const TrelvoState& state);

// The folder of the working folder that keeps what an Upload replaced.
constexpr const char* BackupFolderName = "Sicherungen";

// The local time a backup starts at, as the window reads the clock.
struct BackupStamp {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
};

// Where the backup before an Upload goes: "Sicherungen" in the working
// folder (made if missing), named for the moment and the throttle,
// "2026-12-15 07-41 TVX5 Keller.tfz", and with " (2)", " (3)", ... when a
// backup of the same minute is there already. Empty when the folder cannot
// be made. The throttle's name keeps only what every file system takes.
std::filesystem::path NewBackupFile(
    const std::filesystem::path& workDir, const BackupStamp& stamp, int address, const std::string& throttleName);

} // namespace tvx
