// What the management window's record buttons do to the record table.
// Record 0 (ClipboardRecord) is the clipboard. The current record is the
// chosen row of the open file, 1..RecordCount, or 0 when no row is chosen:
// then the operations work on the clipboard itself, as the buttons always did.
#pragma once

#include "vehicle_record.h"

namespace tvx {

// The clipboard and the open file's records (0..RecordCount) back to defaults.
void ClearFileRecords(RecordTable& table);

// The current record onto the clipboard.
void CopyRecord(RecordTable& table, int current);
// The clipboard over the current record.
void PasteRecord(RecordTable& table, int current);
// The current record onto the clipboard; the records after it move up one
// and the last record of the file becomes a default one.
void CutRecord(RecordTable& table, int current);
// The records from the current one on move down one (the last one drops
// off) and the clipboard takes the current place.
void InsertRecord(RecordTable& table, int current);

// The current record swaps places with the one above (below); current
// follows it. The clipboard ends up holding the moved record. Returns false,
// changing nothing, when the current record is already at the top (bottom)
// or, moving up, no row is chosen.
bool MoveRecordUp(RecordTable& table, int& current);
bool MoveRecordDown(RecordTable& table, int& current);

} // namespace tvx
