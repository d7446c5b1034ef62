// Download and Upload of all 255 records between the record table and one
// throttle: identification, the record commands, the closing select-vehicle
// frame and the names file. Windows only show what TransferProgress reports.
#pragma once

#include "char_tables.h"
#include "device_link.h"
#include "vehicle_record.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tvx {

enum class TransferKind { Download, Upload };

// An Upload with a backup has two phases: the throttle's records are read
// first, then (once the user agreed and the backup is saved) the file's
// records are written.
enum class TransferPhase { Backup, Write };

// What the transfer reports while it runs; every step is optional.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // The port opened: the progress window appears with an empty label.
    virtual void Begin(TransferKind /*kind*/) { }
    // An Upload with a backup: Backup comes before Begin, Write when the
    // backup is saved and the records go out.
    virtual void PhaseBegins(TransferPhase /*phase*/) { }
    // The throttle identified itself: "TVX5100 12V  V1.74".
    virtual void Identified(const std::string& /*label*/) { }
    // Record n (1..255) is next.
    virtual void AtRecord(int /*n*/) { }
    // Download: a name arrived, so the table no longer matches its file.
    virtual void TableChanged() { }
    // A request is on the line and its reply is some milliseconds away: the
    // time to draw, since drawing now delays no exchange.
    virtual void AwaitingReply() { }
    // The port is closed; the progress window goes.
    virtual void End() { }
};

struct TransferJob {
    TransferKind Kind = TransferKind::Download;
    int SelectedDevice = 0; // the address the throttle must report
    int ComPort = 0;
    // Written from records 1..255 after a transfer without error.
    std::filesystem::path NamesFile;
    // Upload: the throttle's 255 records are read first and saved here as a
    // vehicle file; nothing is written to the throttle unless that worked.
    // Empty: no backup.
    std::filesystem::path BackupFile {};
    // Upload with a backup: asked once the throttle's records are read, with
    // how many of them the Upload would change (as the throttle stores them;
    // a record's text stays on the PC). False ends the transfer before the
    // backup is saved or anything is written. Empty: go on.
    std::function<bool(int changedRecords)> ConfirmWrite {};
};

enum class TransferOutcome {
    PortUnavailable, // the port did not open; nothing was sent
    Aborted, // an exchange or a check failed; no names file
    BackupReadFailed, // the backup's read failed; nothing was written to the throttle
    BackupNotSaved, // the backup file could not be written; nothing was written to the throttle
    Cancelled, // ConfirmWrite said no; nothing was saved or written
    Done,
};

struct TransferResult {
    TransferOutcome Outcome = TransferOutcome::PortUnavailable;
    bool NamesFileWritten = false; // only after Done
    int Exchanges = 0; // exchanges attempted
    PortDenial DeniedDevice; // PortUnavailable because this user may not open it
    std::string StuckLock; // PortUnavailable because of this lock, which cannot be taken over
};

// Runs one transfer on records 1..255 of table; the port is closed again
// before it returns. No exchange is repeated.
TransferResult RunTransfer(
    const TransferJob& job, DeviceLink& link, RecordTable& table, const CharTables& tables, TransferProgress& progress);

} // namespace tvx
