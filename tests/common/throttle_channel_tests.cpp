// The line channel between Trelvo and its Trelvi processes: what each line
// means and how a stream is cut into lines.
#include "throttle_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvx;

namespace {

using Kind = ChannelMessage::Kind;

// Only exact lowercase words with single spaces parse: an index above 16, a port above 9999, a
// sign, a missing or extra field, an overflowing number or an embedded NUL all give Unknown. A
// single trailing CR is accepted, as in "stop\r" and "drives 16 9999\r".
TEST(ThrottleChannel, LinesAreReadExactlyAndAnythingElseIsIgnored)
{
    struct Case {
        std::string Line;
        Kind What;
        int Index;
        int Com;
    } cases[] = {
        { "drives 3 4", Kind::Drives, 3, 4 },
        { "drives 16 9999\r", Kind::Drives, 16, 9999 },
        { "drives 0 0", Kind::Drives, 0, 0 },
        { "end stopped", Kind::EndStopped, 0, 0 },
        { "end unanswered", Kind::EndUnanswered, 0, 0 },
        { "stop", Kind::Stop, 0, 0 },
        { "stop\r", Kind::Stop, 0, 0 },
        { "alive", Kind::Alive, 0, 0 },
        { "stopping", Kind::Stopping, 0, 0 },
        { "alive 3", Kind::Unknown, 0, 0 },
        { "", Kind::Unknown, 0, 0 },
        { "STOP", Kind::Unknown, 0, 0 },
        { "stop now", Kind::Unknown, 0, 0 },
        { "drives 17 4", Kind::Unknown, 0, 0 },
        { "drives 3 10000", Kind::Unknown, 0, 0 },
        { "drives -1 4", Kind::Unknown, 0, 0 },
        { "drives 3 +4", Kind::Unknown, 0, 0 },
        { "drives 3", Kind::Unknown, 0, 0 },
        { "drives 3 4 5", Kind::Unknown, 0, 0 },
        { "drives 99999999999999999999 4", Kind::Unknown, 0, 0 },
        { "end", Kind::Unknown, 0, 0 },
        { "end maybe", Kind::Unknown, 0, 0 },
        { std::string("stop\0", 5), Kind::Unknown, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // All three fields are compared in every case, so an Unknown message must also leave
        // ThrottleIndex and ComPort at 0.
        const ChannelMessage m = ParseChannelLine(c.Line);
        EXPECT_EQ(m.What, c.What);
        EXPECT_EQ(m.ThrottleIndex, c.Index);
        EXPECT_EQ(m.ComPort, c.Com);
    }
    // What the two programs write is what they read.
    EXPECT_EQ(DrivesLine(5, 12), "drives 5 12\n");
    EXPECT_EQ(ParseChannelLine("drives 5 12").What, Kind::Drives);
    EXPECT_EQ(EndLine(true), "end stopped\n");
    EXPECT_EQ(EndLine(false), "end unanswered\n");
    EXPECT_EQ(StopRequestLine(), "stop\n");
    // Cutting to 5 and 8 characters drops whatever follows the word, so this holds only if each
    // line starts with exactly that word.
    EXPECT_EQ(ParseChannelLine(AliveLine().substr(0, 5)).What, Kind::Alive);
    EXPECT_EQ(ParseChannelLine(StoppingLine().substr(0, 8)).What, Kind::Stopping);
}

TEST(ThrottleChannel, StreamIsCutIntoLinesAndOverlongLinesAreDropped)
{
    LineSplitter splitter;
    // The second line stops mid-word: "end st" stays buffered until a later Feed completes it, and
    // TakeLines returns only finished lines.
    const std::string stream = "drives 1 2\nend st";
    splitter.Feed(stream.data(), stream.size());
    EXPECT_EQ(splitter.TakeLines(), std::vector<std::string> { "drives 1 2" });
    splitter.Feed("opped\n\n", 7);
    // Two LFs in a row yield an empty string, and taking empties the queue, so the next call
    // returns nothing.
    EXPECT_EQ(splitter.TakeLines(), (std::vector<std::string> { "end stopped", "" }));
    EXPECT_TRUE(splitter.TakeLines().empty());

    // 100000 bytes without an LF exceed MaxLineLength: that whole line is dropped up to its LF,
    // and splitting goes on cleanly with "stop".
    const std::string garbage(100000, 'x');
    splitter.Feed(garbage.data(), garbage.size());
    splitter.Feed("\nstop\n", 6);
    EXPECT_EQ(splitter.TakeLines(), std::vector<std::string> { "stop" });
    // A line of exactly MaxLineLength is still kept, so the bound is inclusive.
    const std::string longest(LineSplitter::MaxLineLength, 'y');
    splitter.Feed((longest + "\n").data(), longest.size() + 1);
    EXPECT_EQ(splitter.TakeLines(), std::vector<std::string> { longest });

    // A reader that answers every line gets a marker in place of an overlong one.
    LineSplitter marking(4, std::string("!"));
    // With a bound of 4 and marker "!", "abcd" fits exactly, "abcde\r" is too long and becomes
    // "!", and "ab\r" keeps its CR because only LF ends a line here.
    const std::string marked = "abcd\nabcde\r\nab\r\n";
    marking.Feed(marked.data(), marked.size());
    EXPECT_EQ(marking.TakeLines(), (std::vector<std::string> { "abcd", "!", "ab\r" }));
}

} // namespace
