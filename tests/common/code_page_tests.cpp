// Windows-1252 against Unicode: what the windows show of the programs' bytes,
// and what a UTF-8 table's characters become.
#include "code_page.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(CodePage, EveryByteComesBackAsItWasAndOnlyTheCodePagesCharactersHaveOne)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(UnicodeToWin1252(Win1252ToUnicode(byte)), static_cast<char>(byte)) << b;
    }
    struct Case {
        char32_t code;
        std::optional<char> byte;
    };
    const Case cases[] = {
        { U'A', 'A' },
        { U'\u00E4', '\xE4' }, // ä
        { U'\u20AC', '\x80' }, // €
        { U'\u201E', '\x84' }, // „
        { U'\u0178', '\x9F' }, // Ÿ
        { 0x81, '\x81' }, // a free code stands for itself
        { 0x80, std::nullopt }, // its code is the €'s
        { 0x9E, std::nullopt },
        { U'\u0100', std::nullopt },
        { U'\u4E00', std::nullopt },
        { U'\U0001F682', std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeToWin1252(c.code), c.byte) << static_cast<unsigned>(c.code);
    EXPECT_EQ(Win1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Win1252ToUnicode(0x8D), char32_t { 0x8D });
}

} // namespace
} // namespace tvx
