/*
 * Implements the record buttons as whole-record assignments on table slots, where the clipboard is
 * slot 0.
 */
#include "record_table_edits.h"

#include <cstddef>

namespace tvx {

namespace {

std::size_t Index(int record)
{
    return static_cast<std::size_t>(record);
}

} // namespace

void ClearFileRecords(RecordTable& table)
{
    for (int n = ClipboardRecord; n <= RecordCount; ++n)
        SetRecordDefaults(table, n);
}

void CopyRecord(RecordTable& table, int current)
{
    Clipboard(table) = table[Index(current)];
}

void PasteRecord(RecordTable& table, int current)
{
    table[Index(current)] = Clipboard(table);
}

void CutRecord(RecordTable& table, int current)
{
    Clipboard(table) = table[Index(current)];
    // The clipboard already holds the cut record, so the slots after it can be overwritten while
    // shifting up one.
    for (std::size_t i = Index(current); i < RecordCount; ++i)
        table[i] = table[i + 1];
    SetRecordDefaults(table, RecordCount);
}

void InsertRecord(RecordTable& table, int current)
{
    // The shift runs from the end downward so each record is copied before its slot is
    // overwritten. The old last record is lost.
    for (std::size_t i = RecordCount; i > Index(current); --i)
        table[i] = table[i - 1];
    table[Index(current)] = Clipboard(table);
}

bool MoveRecordUp(RecordTable& table, int& current)
{
    if (current <= 1)
        return false;
    const std::size_t c = Index(current);
    // The clipboard serves as the swap's temporary, which is why it ends up holding the moved
    // record.
    Clipboard(table) = table[c];
    table[c] = table[c - 1];
    table[c - 1] = Clipboard(table);
    --current;
    return true;
}

bool MoveRecordDown(RecordTable& table, int& current)
{
    if (current >= RecordCount)
        return false;
    const std::size_t c = Index(current);
    // With no row (c = 0) the clipboard is record c itself: it ends up
    // holding record 1 and the table stays as it was.
    Clipboard(table) = table[c];
    table[c] = table[c + 1];
    table[c + 1] = Clipboard(table);
    ++current;
    return true;
}

} // namespace tvx
