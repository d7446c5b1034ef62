// Command-line pieces of the simulator, fault counting, frame assembly and
// the control input's lines.
#include "control_channel.h"
#include "fault_plan.h"
#include "frame_assembler.h"
#include "sim_options.h"
#include "throttle_spec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace tvx;

TEST(ThrottleSpec, ParsesPortAddressModelAndFirmware)
{
    struct Case {
        const char* text;
        int com, address, model, major, minor;
    };
    // Firmware is major.minor, with the minor read as two digits. "1.5" gives 50, "1.05" gives 5,
    // and a bare "2" gives minor 0.
    const Case cases[] = {
        { "COM3:5:0:1.74", 3, 5, 0, 1, 74 },
        { "COM7:3:6:1.50", 7, 3, 6, 1, 50 },
        { "COM7:3:6:1.5", 7, 3, 6, 1, 50 },
        { "COM12:31:7:1.05", 12, 31, 7, 1, 5 },
        { "COM1:0:4:2", 1, 0, 4, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto spec = ParseThrottleSpec(c.text, error);
        ASSERT_TRUE(spec) << error;
        EXPECT_EQ(spec->ComNumber, c.com);
        EXPECT_EQ(spec->Address, c.address);
        EXPECT_EQ(spec->ModelIndex, c.model);
        EXPECT_EQ(spec->FirmwareMajor, c.major);
        EXPECT_EQ(spec->FirmwareMinor, c.minor);
    }
}

TEST(ThrottleSpec, RejectsMalformedSpecs)
{
    // These are refused: missing or extra parts, COM0, a leading zero or a lowercase "com", an
    // address of 32, a model of 8, a negative address, a three-digit minor, an empty major or
    // minor, a major of 256 and an embedded space. Each one must also leave an error text.
    for (const char* text : { "", "COM3", "COM3:5:0", "COM3:5:0:1.74:9", "COM0:5:0:1.0", "COM03:5:0:1.0",
             "com3:5:0:1.0", "COM3:32:0:1.0", "COM3:5:8:1.0", "COM3:-1:0:1.0", "COM3:5:0:1.745", "COM3:5:0:x",
             "COM3:5:0:1.", "COM3:5:0:.5", "COM3:5:0:256.0", "COM3: 5:0:1.0" }) {
        std::string error;
        EXPECT_FALSE(ParseThrottleSpec(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(FaultSpec, ParsesAlwaysAndCountedFaults)
{
    std::string error;
    // A spec without "@" is a standing fault, one that Always() reports as applying to every
    // request.
    const auto always = ParseFaultSpec("COM3:badsum", error);
    ASSERT_TRUE(always) << error;
    EXPECT_EQ(always->ComNumber, 3);
    EXPECT_EQ(always->Kind, FaultKind::BadSum);
    EXPECT_TRUE(always->Always());

    // "@5:7" means request code 5, its seventh occurrence.
    const auto counted = ParseFaultSpec("COM3:silent@5:7", error);
    ASSERT_TRUE(counted) << error;
    EXPECT_EQ(counted->Kind, FaultKind::Silent);
    EXPECT_EQ(counted->Code, 5);
    EXPECT_EQ(counted->Nth, 7);

    // Among the refusals are code 6, code 0 and count 0. "silent@5", which lacks the count, is
    // refused too.
    for (const char* text : { "COM3", "COM3:", "COM3:loud", "COM3:silent@", "COM3:silent@5", "COM3:silent@6:1",
             "COM3:silent@0:1", "COM3:silent@5:0", "COM3:silent@5:x", "X3:silent" }) {
        EXPECT_FALSE(ParseFaultSpec(text, error)) << text;
    }
}

TEST(FaultPlan, CountedFaultHitsOnlyTheKthRequestOfItsCodeOnce)
{
    FaultPlan plan;
    std::string error;
    plan.Add(*ParseFaultSpec("COM3:silent@5:3", error));
    plan.Add(*ParseFaultSpec("COM3:stray", error));
    // Requests of other codes do not count towards the third ReadVehicleData.
    const int codes[] = { 5, 4, 5, 1, 4, 5, 5, 5 };
    int silentAt = -1;
    int silentCount = 0;
    for (int i = 0; i < 8; ++i) {
        const auto kinds = plan.Take(codes[i]);
        // The standing stray fault is returned with every request, counted or not.
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), FaultKind::Stray), kinds.end()) << "request " << i;
        if (std::find(kinds.begin(), kinds.end(), FaultKind::Silent) != kinds.end()) {
            silentAt = i;
            ++silentCount;
        }
    }
    EXPECT_EQ(silentAt, 5);
    EXPECT_EQ(silentCount, 1);
    // Clear also drops the standing fault, so nothing is returned afterwards.
    plan.Clear();
    EXPECT_TRUE(plan.Take(5).empty());
}

TEST(SimOptions, RejectsBadCommandLines)
{
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::string error;
    };
    // Messages are compared exactly. A missing --port-dir is reported even when a throttle is
    // given. A fault or records entry for a port with no throttle, and a second entry for the same
    // port, are errors as well.
    const Case cases[] = {
        { {}, "--port-dir is required" },
        { { "COM3:5:0:1.74" }, "--port-dir is required" },
        { { "--port-dir", "p" }, "no throttle given" },
        { { "--port-dir" }, "--port-dir needs a value" },
        { { "--port-dir", "p", "--frobnicate", "COM3:5:0:1.74" }, "unknown option --frobnicate" },
        { { "--port-dir", "p", "COM3:5" }, "throttle \"COM3:5\" is not COMn:address:model:firmware" },
        { { "--port-dir", "p", "COM3:5:0:1.74", "COM3:6:0:1.74" }, "COM3 is given twice" },
        { { "--port-dir", "p", "--fault", "COM4:silent", "COM3:5:0:1.74" }, "fault for COM4, which has no throttle" },
        { { "--port-dir", "p", "--fault", "COM3:loud", "COM3:5:0:1.74" }, "unknown fault kind \"loud\"" },
        { { "--port-dir", "p", "--records", "COM4:a.tfz", "COM3:5:0:1.74" },
            "records for COM4, which has no throttle" },
        { { "--port-dir", "p", "--records", "COM3", "COM3:5:0:1.74" }, "--records needs COMn:FILE, not COM3" },
        { { "--port-dir", "p", "--records", "COM3:", "COM3:5:0:1.74" }, "--records needs COMn:FILE, not COM3:" },
        { { "--port-dir", "p", "--records", "COM3:a.tfz", "--records", "COM3:b.tfz", "COM3:5:0:1.74" },
            "records for COM3 are given twice" },
        { { "--port-dir", "p", "--latency", "x", "COM3:5:0:1.74" }, "--latency needs milliseconds 0..1000, not x" },
        { { "--port-dir", "p", "--latency", "-1", "COM3:5:0:1.74" }, "--latency needs milliseconds 0..1000, not -1" },
        { { "--port-dir", "p", "--latency", "1001", "COM3:5:0:1.74" },
            "--latency needs milliseconds 0..1000, not 1001" },
        { { "--port-dir", "p", "COM3:5:0:1.74", "--latency" }, "--latency needs a value" },
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSimOptions(c.args, error)) << ::testing::PrintToString(c.args);
        EXPECT_EQ(error, c.error) << ::testing::PrintToString(c.args);
    }
    std::string error;
    // --baud takes no value. --fault and --records may come before the throttles they refer to.
    const auto ok = ParseSimOptions({ "--port-dir", "p", "--baud", "--latency", "16", "--fault", "COM3:late@1:2",
                                        "--records", "COM7:C:\\Loks.tfz", "COM3:5:0:1.74", "COM7:3:6:1.5" },
        error);
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(ok->Baud);
    EXPECT_EQ(ok->LatencyMs, 16);
    EXPECT_EQ(ok->Throttles.size(), 2u);
    EXPECT_EQ(ok->Faults.size(), 1u);
    ASSERT_EQ(ok->Seeds.size(), 1u);
    EXPECT_EQ(ok->Seeds[0].ComNumber, 7);
    EXPECT_EQ(ok->Seeds[0].Path, "C:\\Loks.tfz") << "only the first colon separates";
    // Help answers at once: nothing after it is looked at, nothing is required.
    for (const Args& args : { Args { "--help" }, Args { "-h", "--frobnicate" } }) {
        const auto help = ParseSimOptions(args, error);
        ASSERT_TRUE(help) << error;
        EXPECT_TRUE(help->Help);
    }
}

TEST(FrameAssembler, JoinsPiecesAndDropsAPartialFrameAfterAGap)
{
    // 22 bytes are two 11-byte frames. The second one starts with the value 12.
    const std::uint8_t bytes[22] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 };
    FrameAssembler assembler;
    std::vector<ArrivedFrame> frames;

    // Pieces within 20 ms of each other make one frame, timed by its first byte.
    assembler.Feed(bytes, 4, 1000, frames);
    // One tick under the gap still joins the pieces. The frame is stamped with the time of the
    // first piece, 1000.
    assembler.Feed(bytes + 4, 7, 1000 + PartialFrameGap - 1, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Frame[0], 1);
    EXPECT_EQ(frames[0].Frame[10], 11);
    EXPECT_EQ(frames[0].FirstByte, 1000);

    // After a 20 ms gap the noise is forgotten and the next frame starts afresh.
    frames.clear();
    // Three bytes make a partial frame, so the assembler reports a time at which they expire.
    assembler.Feed(bytes, 3, 50'000'000, frames);
    EXPECT_TRUE(assembler.ExpiryTime());
    // A pause of exactly PartialFrameGap already counts as a gap. The 3 old bytes are dropped and
    // bytes 12..22 form the frame.
    assembler.Feed(bytes + 11, 11, 50'000'000 + PartialFrameGap, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Frame[0], 12);
    EXPECT_FALSE(assembler.ExpiryTime());

    // A burst of two frames gives both.
    frames.clear();
    // One Feed holding two whole frames must return both.
    assembler.Feed(bytes, 22, 90'000'000, frames);
    EXPECT_EQ(frames.size(), 2u);
}

TEST(ControlChannel, ReadsLinesWithoutTheirEndsAndMarksOverlongOnes)
{
    // The process id keeps the FIFO name apart from other runs of this test.
    const std::string fifo
        = (std::filesystem::temp_directory_path() / ("tvxsim-control-" + std::to_string(getpid()))).string();
    ControlChannel channel;
    std::string error;
    // A plain write-only open of a FIFO waits until a reader holds it. Open therefore has to
    // create the FIFO and open it for reading before the writer below.
    ASSERT_TRUE(channel.Open(fifo, error)) << error;
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string longest(ControlChannel::MaxLineLength, 'y');
    // The input holds a CRLF line, an LF line, a line one over the limit, a line exactly at the
    // limit, and a tail with no line end. The overlong line becomes TooLongMarker, the line at the
    // limit is kept whole, and the tail is never returned.
    const std::string input = "clear COM3\r\nunplug COM3\n" + std::string(ControlChannel::MaxLineLength + 1, 'x') + "\n"
        + longest + "\nno end yet";
    ASSERT_EQ(write(writer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(writer);

    // Everything is written before the first read, so a few reads take it all.
    std::vector<std::string> lines;
    for (int read = 0; read < 8; ++read) {
        for (std::string& line : channel.ReadLines())
            lines.push_back(std::move(line));
    }
    EXPECT_EQ(
        lines, (std::vector<std::string> { "clear COM3", "unplug COM3", ControlChannel::TooLongMarker, longest }));
    channel.Close();
    // Close removes the FIFO it created.
    EXPECT_FALSE(std::filesystem::exists(fifo));
}
