// Putting the open file's records 1..255 in order, and finding a record by
// part of its name or by its number. A record's number is the throttle's
// vehicle number, so a sort renumbers the vehicles; the window says so.
#pragma once

#include "vehicle_record.h"

#include <string>
#include <vector>

namespace tvx {

enum class RecordOrder {
    ByName, // letters without regard to case or accents, numbers in names by value ("Lok 2" before "Lok 10")
    ByNumberInName, // the first number in the name; names without one after those with one
    ByMode, // Gleichsp., Impulse, TVXspezial; an invalid mode after them
    EmptyLast, // only the empty records move, to the end
};

// The record numbers in their new order: entry i names the record that
// becomes record i + 1. Every sort is stable (records that compare equal
// keep their order, so sorting by mode after sorting by name gives names in
// order within each mode) and puts the empty records after the used ones.
std::vector<int> SortedOrder(const RecordTable& table, RecordOrder order);

// Reorders records 1..255; current (0: no row) follows its record. False,
// changing nothing, when the records already stand in that order.
bool SortRecords(RecordTable& table, RecordOrder order, int& current);

// The next record after `after` (0: from the top) whose name holds query,
// ignoring case and accents, or whose number query is; the search goes
// round past 255 and ends with `after` itself. 0 when none matches or the
// query is blank. Windows-1252 text.
int FindRecord(const RecordTable& table, const std::string& query, int after);

} // namespace tvx
