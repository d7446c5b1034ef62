// The library take-over: which records go where and where both positions
// stand afterwards.
#include "library_take_over.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tvx;

namespace {

TEST(LibraryTakeOver, CursorAndTargetRules)
{
    struct Case {
        int cursor;
        int target;
        int count;
        int copied;
        int cursorAfter;
        int targetAfter;
    };
    const Case cases[] = {
        { 250, 10, 20, 6, 255, 16 }, // the library ends first
        { 1, 254, 5, 2, 3, 255 }, // the file ends first
        { 255, 255, 3, 1, 255, 255 }, // both at their end: one record
        { 1, 1, 1, 1, 2, 2 }, { 10, 100, 255, 156, 166, 255 },
        { 0, 5, 3, 0, 0, 5 }, // no library row: nothing, record 300 untouched
        { 5, 0, 3, 0, 5, 0 }, // no current record: the clipboard stays
    };
    for (const Case& c : cases) {
        auto table = std::make_unique<RecordTable>();
        for (int i = 0; i < RecordTableSize; ++i)
            (*table)[static_cast<std::size_t>(i)].Name = "r" + std::to_string(i);
        int cursor = c.cursor;
        int target = c.target;
        const std::string label = std::to_string(c.cursor) + "/" + std::to_string(c.target);
        EXPECT_EQ(TakeOverLibraryRecords(*table, cursor, target, c.count), c.copied) << label;
        EXPECT_EQ(cursor, c.cursorAfter) << label;
        EXPECT_EQ(target, c.targetAfter) << label;
        for (int i = 0; i < c.copied; ++i)
            EXPECT_EQ((*table)[static_cast<std::size_t>(c.target + i)].Name, "r" + std::to_string(300 + c.cursor + i))
                << label;
        // Everything outside the copied range keeps its own record.
        int unchanged = 0;
        for (int i = 0; i < RecordTableSize; ++i)
            unchanged += (*table)[static_cast<std::size_t>(i)].Name == "r" + std::to_string(i);
        EXPECT_EQ(unchanged, RecordTableSize - c.copied) << label;
    }
}

TEST(LibraryTakeOver, CountFromTheField)
{
    const struct {
        const char* text;
        int count;
    } cases[] = { { "", 1 }, { "0", 1 }, { "1", 1 }, { "20", 20 }, { "007", 7 }, { "99999999999999999999", 1000000 } };
    for (const auto& c : cases)
        EXPECT_EQ(TakeOverCount(c.text), c.count) << c.text;
}

} // namespace
