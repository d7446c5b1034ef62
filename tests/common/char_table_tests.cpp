/*
 * Checks the character tables that turn a name's bytes into throttle codes and back. win_tab maps
 * a byte to a code below ThrottleCharCount, and scroll_tab maps a code back to its byte.
 * EncodeVehicleName and DecodeVehicleName go through both tables and pad or cut a name to eight
 * codes. LoadCharTables fills the tables from files in a folder and sets WinTabRead and
 * ScrollTabRead, while ShippedTables gives the tables that ship with the program.
 */
#include "char_tables.h"
#include "shipped_tables.h"
#include "test_dir.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

using namespace tvx;

namespace {

} // namespace

TEST(CharTables, EveryCharacterOfTheSetSurvivesTheRoundTrip)
{
    const CharTables t = ShippedTables();
    const std::string required = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                 "\xC4\xD6\xDC\xE4\xF6\xFC\xDF-./'+()";
    std::set<int> codes;
    // The byte is taken as unsigned char so that bytes above 0x7F index win_tab from 128 up
    // instead of going negative.
    for (unsigned char pc : required) {
        const int code = t.win_tab[pc];
        ASSERT_GE(code, 0);
        ASSERT_LT(code, ThrottleCharCount);
        EXPECT_EQ(t.scroll_tab[code], pc) << "character " << int(pc);
        codes.insert(code);
    }
    // The required string holds no character twice, so the set reaches its size only if all the
    // codes differ.
    EXPECT_EQ(codes.size(), required.size()) << "two characters share a code";
}

TEST(CharTables, NamesArePaddedCutAndSubstituted)
{
    const CharTables t = ShippedTables();
    // Six characters come back with the two padding blanks.
    EXPECT_EQ(DecodeVehicleName(EncodeVehicleName("BR 218", t), t), "BR 218  ");
    EXPECT_EQ(DecodeVehicleName(EncodeVehicleName("K\xF6"
                                                  "f III (DB)",
                                    t),
                  t),
        "K\xF6"
        "f III ");
    // Characters outside the set are sent as "-".
    EXPECT_EQ(DecodeVehicleName(EncodeVehicleName("Lok #3:1", t), t), "Lok -3-1");
    EXPECT_EQ(EncodeVehicleName("", t), ThrottleName {}) << "blank is code 0";
    // Codes without an entry show as "-"; an entry 0 contributes nothing.
    CharTables sparse = t;
    sparse.scroll_tab[5] = 0;
    // Traced: 11 gives A, 200 gives "-", 5 now gives nothing, 12 gives B and the four code 0
    // entries give blanks, seven characters in all.
    EXPECT_EQ(DecodeVehicleName({ 11, 200, 5, 12, 0, 0, 0, 0 }, sparse), "A-B    ");
}

TEST(CharTables, MissingOrShortFilesLeaveZeros)
{
    TestDir dir;
    CharTables t;
    LoadCharTables(dir.Path(), t);
    for (int v : t.win_tab)
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(t.WinTabRead);
    EXPECT_FALSE(t.ScrollTabRead);
    // The line " 48" still reads as 48, while "x" and the later entries checked below stay 0.
    std::ofstream(dir / "scroll_tab.dat", std::ios::binary) << "32\r\n 48\r\nx\r\n";
    LoadCharTables(dir.Path(), t);
    EXPECT_TRUE(t.ScrollTabRead) << "a short table is read";
    EXPECT_FALSE(t.WinTabRead);
    EXPECT_EQ(t.scroll_tab[0], 32);
    EXPECT_EQ(t.scroll_tab[1], 48);
    EXPECT_EQ(t.scroll_tab[2], 0);
    EXPECT_EQ(t.scroll_tab[76], 0);
    EXPECT_EQ(DecodeVehicleName(EncodeVehicleName("AB", t), t), "        ")
        << "without win_tab every character is sent as code 0, the blank";
}

TEST(CharTables, AFolderInThePlaceOfATableLeavesZeros)
{
    TestDir dir;
    // A folder named like the table cannot be read, so win_tab stays zero and its flag stays
    // false, while scroll_tab beside it still loads.
    std::filesystem::create_directory(dir / "win_tab.dat");
    std::ofstream(dir / "scroll_tab.dat", std::ios::binary) << "32\r\n";
    CharTables t;
    LoadCharTables(dir.Path(), t);
    EXPECT_EQ(t.scroll_tab[0], 32);
    for (int v : t.win_tab)
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(t.WinTabRead);
    EXPECT_TRUE(ShippedTables().WinTabRead);
}
