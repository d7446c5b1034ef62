/*
 * Snapshots the file records and then compares the snapshot with the table after an action. The
 * result is a list of per-record before/after pairs, which Undo and Redo write back while
 * returning the current record to restore.
 */
#include "record_table_step.h"

namespace tvx {

FileRecords CopyFileRecords(const RecordTable& table)
{
    FileRecords records;
    for (int n = FirstFileRecord; n <= RecordCount; ++n)
        records[static_cast<std::size_t>(n - FirstFileRecord)] = FileRecord(table, n);
    return records;
}

RecordTableStep::RecordTableStep(
    const FileRecords& before, int currentBefore, const RecordTable& table, int currentAfter)
    : currentBefore_(currentBefore)
    , currentAfter_(currentAfter)
{
    // Only the records that differ: an edit keeps one record, not 255.
    for (int n = FirstFileRecord; n <= RecordCount; ++n) {
        const VehicleRecord& old = before[static_cast<std::size_t>(n - FirstFileRecord)];
        const VehicleRecord& now = FileRecord(table, n);
        // Records equal before and after add nothing, so an action that changes no record gives an
        // Empty step.
        if (old != now)
            changes_.push_back({ n, old, now });
    }
}

int RecordTableStep::Undo(RecordTable& table) const
{
    // Only the recorded numbers are written back, so the other records match the earlier state
    // only if later steps were undone first, newest to oldest.
    for (const Change& c : changes_)
        FileRecord(table, c.Number) = c.Before;
    return currentBefore_;
}

int RecordTableStep::Redo(RecordTable& table) const
{
    for (const Change& c : changes_)
        FileRecord(table, c.Number) = c.After;
    return currentAfter_;
}

} // namespace tvx
