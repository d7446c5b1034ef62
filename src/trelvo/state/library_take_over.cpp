/*
 * Turns the count field into a number and copies library records over file records one pair at a
 * time. Both cursors are passed by reference so the caller sees where the run stopped.
 */
#include "library_take_over.h"

#include "decimal.h"

namespace tvx {

namespace {

// The cap handed to ReadLeadingDecimal, far above the 255 records any take-over can copy.
constexpr int CountCeiling = 1000000;

bool InRecordRange(int n)
{
    return n >= 1 && n <= RecordCount;
}

} // namespace

int TakeOverCount(const std::string& countText)
{
    const auto count = static_cast<int>(ReadLeadingDecimal(countText, CountCeiling).Value);
    return count < 1 ? 1 : count;
}

int TakeOverLibraryRecords(RecordTable& table, int& libraryCursor, int& target, int count)
{
    if (!InRecordRange(libraryCursor) || !InRecordRange(target))
        return 0;
    int copied = 0;
    // Example: cursor 254, target 100, count 5 copies 254 over 100 and 255 over 101, then stops
    // with cursor 255 and target 102, returning 2.
    for (int pass = 0; pass < count; ++pass) {
        FileRecord(table, target) = LibraryRecord(table, libraryCursor);
        ++copied;
        bool last = false;
        if (target < RecordCount)
            ++target;
        else
            last = true;
        if (libraryCursor < RecordCount)
            ++libraryCursor;
        else
            last = true;
        if (last)
            break;
    }
    return copied;
}

} // namespace tvx
