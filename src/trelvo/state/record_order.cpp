/*
 * Sorts the file records and searches them by name or number, always on folded names. SortedOrder
 * builds one key per record, so each name is folded only once. A stable sort then orders the keys
 * by Before, and SortRecords applies the resulting permutation while current follows its record.
 * FindRecord walks the records round from the one after `after`.
 */
#include "record_order.h"

#include "decimal.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace tvx {

namespace {

// The letters 0xC0..0xFF of Windows-1252 without case and accents, as
// German lists order them (ä as a, ß as ss); "" for the two signs × and ÷.
constexpr const char* HighLetters[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", // C0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss", // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", // E0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y", // F0
};

// A name as it is compared and searched: lower case, no accents.
std::string Folded(const std::string& text)
{
    std::string folded;
    folded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Only A to Z are lowered. A byte below 0xC0 with no explicit mapping passes through, so
        // digits, blanks and punctuation survive folding. One byte can become two letters, so the
        // result may be longer than the input.
        if (c >= 'A' && c <= 'Z')
            folded += static_cast<char>(c - 'A' + 'a');
        else if (c >= 0xC0)
            folded += c == 0xD7 || c == 0xF7 ? std::string(1, ch) : std::string(HighLetters[c - 0xC0]);
        else if (c == 0x8A || c == 0x9A)
            folded += 's';
        else if (c == 0x8E || c == 0x9E)
            folded += 'z';
        else if (c == 0x8C || c == 0x9C)
            folded += "oe";
        else if (c == 0x9F)
            folded += 'y';
        else
            folded += ch;
    }
    return folded;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digit run text starts at pos with, without leading zeros ("" for zero).
std::string_view DigitRun(std::string_view text, std::size_t& pos)
{
    // pos is advanced past the whole run, leading zeros included, so the caller continues right
    // after the digits: "007x" yields "7" with pos at 'x', and "000" yields "".
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    std::string_view run = text.substr(begin, pos - begin);
    while (!run.empty() && run.front() == '0')
        run.remove_prefix(1);
    return run;
}

// Digit runs by value, however long: the longer run is the larger number.
int CompareNumbers(std::string_view a, std::string_view b)
{
    // Runs have no leading zeros, so a longer run is a larger number: "2" against "10" gives -1 by
    // size alone, and equal sizes compare digit by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Folded names, with their digit runs compared by value.
int CompareNatural(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const int numbers = CompareNumbers(DigitRun(a, i), DigitRun(b, j));
            if (numbers != 0)
                return numbers;
            // Both indexes already stand past their digit runs, so "Lok 02b" and "Lok 2b" go on to
            // compare "b" with "b".
            continue;
        }
        // Bytes compare unsigned, so folded letters from 0x80 up sort after every ASCII character.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter one comes first, and only equal tails
    // return 0.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// The first number in a name; false when it has none.
bool FirstNumber(std::string_view name, std::string& number)
{
    // This runs on the folded name. A number made only of zeros gives "" with true, and "" sorts
    // below any nonzero number.
    std::size_t pos = name.find_first_of("0123456789");
    if (pos == std::string_view::npos)
        return false;
    number = DigitRun(name, pos);
    return true;
}

int ModeRank(int mode)
{
    // Modes 1 to 3 keep their value and every other mode shares rank 4, so invalid modes tie at
    // the end.
    return mode >= 1 && mode <= 3 ? mode : 4;
}

struct SortKey {
    int Number; // the record's number before the sort
    bool Empty;
    std::string Name; // folded
    bool HasNumber;
    std::string NumberInName; // its digits without leading zeros
    int Mode;
};

// Used records always come before empty ones. Two empty records compare equal, so the stable sort
// keeps their relative order. EmptyLast falls through to false, so emptiness alone decides.
bool Before(const SortKey& a, const SortKey& b, RecordOrder order)
{
    if (a.Empty != b.Empty)
        return b.Empty;
    if (a.Empty)
        return false;
    switch (order) {
    case RecordOrder::ByName:
        return CompareNatural(a.Name, b.Name) < 0;
    case RecordOrder::ByNumberInName:
        if (a.HasNumber != b.HasNumber)
            return a.HasNumber;
        // Two names without a number are equal here and keep their order.
        return a.HasNumber && CompareNumbers(a.NumberInName, b.NumberInName) < 0;
    case RecordOrder::ByMode:
        return ModeRank(a.Mode) < ModeRank(b.Mode);
    case RecordOrder::EmptyLast:
        break;
    }
    return false;
}

} // namespace

std::vector<int> SortedOrder(const RecordTable& table, RecordOrder order)
{
    std::vector<SortKey> keys;
    keys.reserve(RecordCount);
    for (int n = FirstFileRecord; n <= RecordCount; ++n) {
        const VehicleRecord& r = FileRecord(table, n);
        SortKey key { n, IsEmptyRecord(r), Folded(r.Name), false, {}, r.Mode };
        key.HasNumber = FirstNumber(key.Name, key.NumberInName);
        keys.push_back(std::move(key));
    }
    // The sort must be stable: Before treats many keys as equal, and those must keep the order of
    // an earlier sort.
    std::stable_sort(
        keys.begin(), keys.end(), [order](const SortKey& a, const SortKey& b) { return Before(a, b, order); });
    std::vector<int> numbers;
    numbers.reserve(keys.size());
    for (const SortKey& key : keys)
        numbers.push_back(key.Number);
    return numbers;
}

bool SortRecords(RecordTable& table, RecordOrder order, int& current)
{
    const std::vector<int> numbers = SortedOrder(table, order);
    bool moved = false;
    // An identity permutation is detected first, so an already sorted table is left untouched and
    // reported as false.
    for (int n = FirstFileRecord; n <= RecordCount; ++n)
        moved = moved || numbers[static_cast<std::size_t>(n - 1)] != n;
    if (!moved)
        return false;
    // The records are copied out in their new order before any slot is written; writing in place
    // would overwrite records still to be read.
    std::vector<VehicleRecord> sorted;
    sorted.reserve(numbers.size());
    for (const int from : numbers)
        sorted.push_back(FileRecord(table, from));
    int newCurrent = current;
    for (int n = FirstFileRecord; n <= RecordCount; ++n) {
        FileRecord(table, n) = std::move(sorted[static_cast<std::size_t>(n - 1)]);
        // A current of 0 matches no entry, so "no row" stays 0.
        if (numbers[static_cast<std::size_t>(n - 1)] == current)
            newCurrent = n;
    }
    current = newCurrent;
    return true;
}

int FindRecord(const RecordTable& table, const std::string& query, int after)
{
    // A query of only blanks, or an empty one, finds nothing; only blanks are trimmed, not tabs.
    const std::size_t first = query.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    const std::string trimmed = query.substr(first, query.find_last_not_of(' ') - first + 1);
    // A query that reads as a number also matches by record number. Number and name are tested in
    // the same pass, so whichever matching record comes first wins.
    const auto number = ReadDecimal(trimmed, 3);
    const std::string folded = Folded(trimmed);
    // Any `after` outside 1..RecordCount, such as 0, starts as if after the last record, so the
    // first step lands on 1.
    const int start = after >= 1 && after <= RecordCount ? after : RecordCount;
    for (int step = 1; step <= RecordCount; ++step) {
        // Example: after 254 tests 255, then 1, 2, and so on, and ends with 254 itself at step
        // 255.
        const int n = (start + step - 1) % RecordCount + 1;
        if ((number && *number == static_cast<std::uint64_t>(n))
            || Folded(FileRecord(table, n).Name).find(folded) != std::string::npos)
            return n;
    }
    return 0;
}

} // namespace tvx
