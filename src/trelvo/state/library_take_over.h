// Copying records of the library (records 301..555) over the open file's
// records, as the library window's take-over button does it.
#pragma once

#include "vehicle_record.h"

#include <string>

namespace tvx {

// The count field's leading digits as a whole number; 1 when there are none
// or they read below 1. Large counts saturate (no take-over copies more
// than 255 records anyway).
int TakeOverCount(const std::string& countText);

// Copies library record libraryCursor over file record target, count times,
// advancing both after each copy; the pass that reaches 255 on either side
// is the last. Both positions stay where the last pass left them. With no
// library row (cursor 0) or no current record (target 0) nothing is copied:
// the unused record 300 and the clipboard record 0 are never involved.
// Returns the number of records copied.
int TakeOverLibraryRecords(RecordTable& table, int& libraryCursor, int& target, int count);

} // namespace tvx
