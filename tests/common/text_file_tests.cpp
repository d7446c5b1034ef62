#include "test_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(TextFile, SplitsAtEveryKindOfLineEnd)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), V{});
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(SplitLines("a\rb\nc"), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitLines("\r\n\r\n"), (V{"", ""}));
    EXPECT_EQ(SplitLines("a\n\rb"), (V{"a", "", "b"})) << "LF then CR is two line ends";
    EXPECT_EQ(JoinCrLf({"x", ""}), "x\r\n\r\n");
}

TEST(TextFile, IntegerLines)
{
    struct Case {
        const char* line;
        int value;
    };
    const Case cases[] = {{"12", 12}, {"12 ", 12}, {" \t7x", 7}, {"-4", -4}, {"+5", 5}, {"", 0},
                          {"abc", 0}, {"- 3", 0}, {"99999999999999", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegerLine(c.line), c.value) << '"' << c.line << '"';
}

TEST(TextFile, WritingThroughALinkReplacesTheLinkedFile)
{
    TestDir dir;
    std::filesystem::create_directory(dir / "elsewhere");
    ASSERT_TRUE(WriteFileAtomically(dir / "elsewhere" / "Loks.tfz", "old\r\n"));
    std::filesystem::create_symlink(dir / "elsewhere" / "Loks.tfz", dir / "Loks.tfz");

    ASSERT_TRUE(WriteFileAtomically(dir / "Loks.tfz", "new\r\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Loks.tfz"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "elsewhere" / "Loks.tfz", bytes));
    EXPECT_EQ(bytes, "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "elsewhere"), {}), 1)
        << "no temporary left beside the linked file";
}
