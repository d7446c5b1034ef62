#include "help_text.h"
#include "test_dir.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tvx;

namespace {

using Lines = std::vector<std::string>;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file of the given lines, ended by CR LF, read as the help reads it.
HelpLines Read(const TestDir& dir, const Lines& lines)
{
    WriteBytes(dir / "Help.txt", JoinCrLf(lines));
    HelpLines help;
    EXPECT_TRUE(ReadHelpText(dir / "Help.txt", help));
    return help;
}

// The pane lines that a topic's section gives: one blank line first.
Lines Pane(const Lines& section)
{
    Lines shown { " " };
    for (const std::string& line : section)
        shown.push_back("   " + line);
    return shown;
}

} // namespace

TEST(HelpText, TopicsOfAFileAndItsEdgeCases)
{
    TestDir dir;
    struct Case {
        const char* what;
        Lines file;
        int topic;
        Lines shown; // without the first line of one blank
    };
    const Case cases[] = {
        { "section 0", { "a0", "a1", "---xyz", "b" }, 0, { "a0", "a1" } },
        { "section 1", { "a", "---xyz", "b0", "b1", "---xyz", "c" }, 1, { "b0", "b1" } },
        { "empty lines inside a section", { "---xyz", "", "b", "", "---xyz" }, 1, { "", "b", "" } },
        { "no topic selected", { "a", "---xyz", "b" }, -1, {} },
        { "first line a marker: topic 0 is empty", { "---xyz", "b", "---xyz", "c" }, 0, {} },
        { "first line a marker: topic 1 follows it", { "---xyz", "b", "---xyz", "c" }, 1, { "b" } },
        { "marker right after a marker is text", { "a", "---xyz", "---xyz", "b", "---xyz", "c" }, 1,
            { "---xyz", "b" } },
        { "and starts no section", { "a", "---xyz", "---xyz", "b", "---xyz", "c", "---xyz" }, 2, { "c" } },
        { "only the exact marker counts", { "a", "---xyz ", "---XYZ", "---xyz", "b" }, 0,
            { "a", "---xyz ", "---XYZ" } },
        { "fewer sections than topics", { "a", "---xyz", "b", "---xyz" }, 5, {} },
        { "windows-1252 bytes pass unchanged", { "\xc4nderung", "---xyz" }, 0, { "\xc4nderung" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpTopicLines(Read(dir, c.file), c.topic), Pane(c.shown)) << c.what;

    // The last section runs on through the empty entries after the file's end.
    const Lines tail = HelpTopicLines(Read(dir, { "a", "---xyz", "b" }), 1);
    ASSERT_EQ(tail.size(), 1u + 999u) << "entries 2 to 1000";
    EXPECT_EQ(tail[1], "   b");
    EXPECT_EQ(tail.back(), "   ");
}

// More than 1002 lines: only the first 1002 are read, and the walk looks at
// entry 1001 only right after a marker in entry 1000.
TEST(HelpText, LongFile)
{
    TestDir dir;
    Lines many;
    for (int i = 0; i < 1100; ++i)
        many.push_back(i % 100 == 99 ? "---xyz" : "z" + std::to_string(i));
    HelpLines help = Read(dir, many);
    EXPECT_EQ(help[1001], "z1001");
    EXPECT_EQ(HelpTopicLines(help, 10), Pane({ "z1000" })) << "entry 1001 lies beyond the walk";
    EXPECT_EQ(HelpTopicLines(help, 11), Pane({})) << "the marker in line 1099 is never read";

    many[999] = "z999";
    many[1000] = "---xyz";
    help = Read(dir, many);
    EXPECT_EQ(HelpTopicLines(help, 10), Pane({ "z1001" }));
    EXPECT_EQ(CountHelpSections(help), 11);
}

TEST(HelpText, HugeLinesAreCutWhereTheyAreRead)
{
    // A line of 2 MB without a blank froze the pane's word wrap for seconds.
    TestDir dir;
    const std::string huge(2u << 20, 'w');
    HelpLines help = Read(dir, { "a", huge, "---xyz", std::string(HelpLineMaxBytes, 'k'), "b" });
    EXPECT_EQ(help[1], huge.substr(0, HelpLineMaxBytes));
    EXPECT_EQ(help[3].size(), HelpLineMaxBytes) << "a line right at the bound stays whole";
    EXPECT_EQ(CountHelpSections(help), 2) << "lines keep their places";
    EXPECT_EQ(HelpTopicLines(help, 1).at(2), "   b");
}

TEST(HelpText, MissingOrShorterFiles)
{
    TestDir dir;
    // Missing on first use: topic 0 is 1001 lines of three blanks, every
    // other topic only the first line.
    HelpLines help;
    EXPECT_FALSE(ReadHelpText(dir / "missing.txt", help));
    Lines blanks(1001, "");
    EXPECT_EQ(HelpTopicLines(help, 0), Pane(blanks));
    EXPECT_EQ(HelpTopicLines(help, 1), Pane({}));

    // A missing file keeps what an earlier read brought; a shorter file
    // replaces all of it.
    help = Read(dir, { "a", "---xyz", "b", "---xyz", "c" });
    EXPECT_FALSE(ReadHelpText(dir / "missing.txt", help));
    EXPECT_EQ(CountHelpSections(help), 3);
    ASSERT_TRUE((help = Read(dir, { "x" }), help[0] == "x"));
    EXPECT_EQ(help[1], "") << "no line of the earlier file is left";
    EXPECT_EQ(CountHelpSections(help), 1);

    // A folder is no help file.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(ReadHelpText(dir / "folder", help));
    EXPECT_EQ(help[0], "x");
}

TEST(HelpText, TopicChosenByTheOpenWindows)
{
    using V = std::vector<int>;
    EXPECT_EQ(HelpTopicsToSelect(false, false, false), V { 0 });
    EXPECT_EQ(HelpTopicsToSelect(true, false, false), (V { 0, 4 }));
    EXPECT_EQ(HelpTopicsToSelect(false, true, false), (V { 0, 9 }));
    EXPECT_EQ(HelpTopicsToSelect(false, true, true), (V { 0, 9, 43 }));
}
// The help file that ships with the program: one section per topic, in the
// code page and with the line ends of every other file of the programs.
TEST(HelpText, ShippedFileHasEverySection)
{
    const std::filesystem::path path = std::filesystem::path(TVX_ASSET_SOURCE_DIR) / HelpFileName;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes)) << "assets/Help.txt is missing";

    const Lines all = SplitLines(bytes);
    EXPECT_LE(all.size(), static_cast<std::size_t>(HelpLineCount)) << "lines past 1002 are never shown";
    HelpLines help;
    ASSERT_TRUE(ReadHelpText(path, help));
    EXPECT_EQ(CountHelpSections(help), HelpTopicCount);
    for (int topic = 0; topic < HelpTopicCount; ++topic) {
        bool text = false;
        for (const std::string& line : HelpTopicLines(help, topic))
            text = text || line.find_first_not_of(' ') != std::string::npos;
        EXPECT_TRUE(text) << "topic " << topic << " has no text";
    }

    // CR LF after every line, no lone CR or LF, and no UTF-8: the umlauts are
    // single Windows-1252 bytes.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
    }
    const auto has = [&](const char* s) { return bytes.find(s) != std::string::npos; };
    EXPECT_FALSE(has("\xC3\xA4") || has("\xC3\xB6") || has("\xC3\xBC") || has("\xC3\x9F")) << "UTF-8 umlauts";
    EXPECT_TRUE(has("\xE4") || has("\xF6") || has("\xFC")) << "no Windows-1252 umlauts at all";
}
