// tvxsim as a process: its links, its replies on the pseudo-terminals, its
// faults, its control channel and its log.
#include "char_tables.h"
#include "control_status.h"
#include "sim_runner.h"
#include "vehicle_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx;

namespace {

bool IsLink(const std::string& path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string LinkTarget(const std::string& path)
{
    char target[256] = {};
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The bytes of a log line after "<usec> COMn req|rep".
std::string HexOf(const LinkFrame& f, std::size_t size = FrameSize)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += (i ? " " : "");
        text += Hex[f[i] >> 4];
        text += Hex[f[i] & 15];
    }
    return text;
}

// A fresh simulator with one 12 V throttle on COM3 and a client on its port.
class TvxsimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start({ "COM3:5:0:1.74" })) << sim_.ErrorText();
        fd_ = OpenPort(sim_.LinkPath("COM3"));
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // A set-point exchange whose reply says which request it answers.
    void ExpectCleanExchange(int setPoint)
    {
        const Bytes reply = Exchange(fd_, SetSpeedRequest(setPoint));
        ASSERT_EQ(reply.size(), 11u);
        EXPECT_TRUE(ChecksumMatches(ToFrame(reply)));
        EXPECT_EQ(reply[2], setPoint);
    }

    SimRunner sim_;
    int fd_ = -1;
};

} // namespace

TEST(Tvxsim, CreatesLinksReplacingStaleOnesAndRemovesThemOnTerm)
{
    SimRunner sim;
    ASSERT_EQ(symlink("/nonexistent/pts/99", sim.LinkPath("COM3").c_str()), 0);
    ASSERT_TRUE(sim.Start({ "COM3:5:0:1.74", "COM12:3:6:1.5" })) << sim.ErrorText();
    for (const char* port : { "COM3", "COM12" }) {
        ASSERT_TRUE(IsLink(sim.LinkPath(port))) << port;
        EXPECT_EQ(LinkTarget(sim.LinkPath(port)).rfind("/dev/pts/", 0), 0u) << port;
    }
    EXPECT_NE(LinkTarget(sim.LinkPath("COM3")), LinkTarget(sim.LinkPath("COM12")));

    // Clients coming and going do not hang up the device.
    for (int i = 0; i < 2; ++i) {
        const int fd = OpenPort(sim.LinkPath("COM12"));
        ASSERT_GE(fd, 0);
        const Bytes reply = Exchange(fd, StatusQueryRequest());
        ASSERT_EQ(reply.size(), 11u);
        EXPECT_EQ(reply[7], 3 | (6 << 5));
        EXPECT_EQ(reply[6], 160);
        EXPECT_EQ(reply[8], 1);
        EXPECT_EQ(reply[9], 50);
        close(fd);
    }

    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(IsLink(sim.LinkPath("COM3")));
    EXPECT_FALSE(IsLink(sim.LinkPath("COM12")));
}

TEST(Tvxsim, BadCommandLinesExitWithUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        { "COM3:5:0:1.74" },
        { "--port-dir", "/tmp" },
        { "--port-dir", "/tmp", "COM3:40:0:1.74" },
        { "--port-dir", "/tmp", "--fault", "COM3:silent@9:1", "COM3:5:0:1.74" },
        { "--port-dir", "/tmp", "--speed", "COM3:5:0:1.74" },
    };
    for (const auto& args : cases) {
        SimRunner sim;
        EXPECT_FALSE(sim.Start(args, false));
        EXPECT_EQ(sim.ExitCode(), 2) << ::testing::PrintToString(args);
        const std::string err = sim.ErrorText();
        EXPECT_NE(err.find("usage: tvxsim"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}

TEST_F(TvxsimTest, StatusReplyCarriesAddressModelAndFirmware)
{
    const Bytes reply = Exchange(fd_, StatusQueryRequest());
    ASSERT_EQ(reply.size(), 11u);
    const LinkFrame frame = ToFrame(reply);
    EXPECT_TRUE(ChecksumMatches(frame));
    const StatusReply status = DecodeStatusReply(frame);
    EXPECT_NE(status.Acknowledge, 0);
    EXPECT_EQ(status.Address, 5);
    EXPECT_EQ(status.ModelIndex, 0);
    EXPECT_EQ(status.FirmwareMajor, 1);
    EXPECT_EQ(status.FirmwareMinor, 74);
    EXPECT_EQ(status.FullScale, 120);
    EXPECT_EQ(status.SelectedVehicle, 1);
}

TEST_F(TvxsimTest, SetPointStopAndDirection)
{
    ExpectCleanExchange(200);
    LinkFrame reply = ToFrame(Exchange(fd_, StatusQueryRequest()));
    EXPECT_EQ(reply[3], 200) << "record defaults have Tbes 0";
    reply = ToFrame(Exchange(fd_, StopDirectionRequest(true)));
    EXPECT_EQ(reply[2], 0);
    EXPECT_EQ(reply[3], 0);
    EXPECT_EQ(reply[4], 1);

    // A long acceleration time keeps the output below the set-point for a while.
    Exchange(fd_, SealedFrame({ WriteVehicleData, 4, 1, 120, 0, 60, 50, 50, 240, 240 }));
    Exchange(fd_, SelectVehicleRequest(4));
    reply = ToFrame(Exchange(fd_, SetSpeedRequest(255)));
    EXPECT_EQ(reply[1], 4);
    EXPECT_LT(reply[3], 255);
}

TEST_F(TvxsimTest, RecordsRoundTripAndDump)
{
    const LinkFrame name = SealedFrame({ WriteVehicleName, 17, 11, 12, 0, 13, 14, 15, 0, 0 });
    EXPECT_EQ(ToFrame(Exchange(fd_, name)), name);
    const LinkFrame data = SealedFrame({ WriteVehicleData, 17, 2, 125, 0, 60, 80, 120, 10, 5 });
    EXPECT_EQ(ToFrame(Exchange(fd_, data)), data);
    EXPECT_EQ(ToFrame(Exchange(fd_, SealedFrame({ ReadVehicleName, 17 }))),
        SealedFrame({ 4, 17, 11, 12, 0, 13, 14, 15, 0, 0 }));
    EXPECT_EQ(ToFrame(Exchange(fd_, SealedFrame({ ReadVehicleData, 17 }))),
        SealedFrame({ 5, 17, 2, 125, 0, 60, 80, 120, 10, 5 }));
    EXPECT_EQ(ToFrame(Exchange(fd_, SealedFrame({ ReadVehicleData, 0 })))[0], 0);

    // Records set on the control channel, by name through the character tables.
    EXPECT_EQ(sim_.Control("set COM3 record 255 BR 218"), "ok");
    EXPECT_EQ(sim_.Control("set COM3 record 255 3,160,10,80,100,100,90,60"), "ok");
    EXPECT_EQ(sim_.Control("set COM3 record 256 1,2,3,4,5,6,7,8").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("set COM3 record 2 1,2,3,4,5,6,7").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("set COM3 record 2 NINECHARS").rfind("error ", 0), 0u);
    CharTables tables;
    LoadCharTables(TVX_BIN_DIR "/Assets", tables);
    const ThrottleName codes = EncodeVehicleName("BR 218", tables);
    const LinkFrame named = ToFrame(Exchange(fd_, SealedFrame({ ReadVehicleName, 255 })));
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), named.begin() + 2));
    EXPECT_NE(named[2], 70) << "B is not the dash";

    Exchange(fd_, SetSpeedRequest(33));
    const std::string dumpPath = sim_.Dir() + "/dump.txt";
    ASSERT_EQ(sim_.Control("dump COM3 " + dumpPath), "ok");
    std::istringstream dump(ReadFile(dumpPath));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u + 255u);
    EXPECT_EQ(lines[0], "1"); // selected vehicle
    EXPECT_EQ(lines[1], "33"); // set-point
    EXPECT_EQ(lines[2], "33"); // actual value
    EXPECT_EQ(lines[3], "0"); // direction
    EXPECT_EQ(lines[4], "70 70 70 70 70 70 70 70 1 120 0 60 50 50 0 0");
    EXPECT_EQ(lines[4 + 16], "11 12 0 13 14 15 0 0 2 125 0 60 80 120 10 5");
    std::string expected;
    for (std::uint8_t code : codes)
        expected += std::to_string(code) + " ";
    EXPECT_EQ(lines[4 + 254], expected + "3 160 10 80 100 100 90 60");
    EXPECT_EQ(sim_.Control("dump COM3 /nonexistent/dir/dump.txt").rfind("error ", 0), 0u);
}

TEST(Tvxsim, ThrottleStartsWithTheRecordsOfAVehicleFile)
{
    auto table = std::make_unique<RecordTable>();
    for (int n = 1; n <= RecordCount; ++n)
        SetRecordDefaults(*table, n);
    (*table)[3] = { "BR 218", 2, 12.5f, 0.0f, 6.0f, 80.0f, 120.0f, 10.0f, 5.0f, "" };
    SimRunner sim;
    const std::string good = sim.Dir() + "/loks.tfz";
    ASSERT_TRUE(WriteVehicleFile(good, *table));
    ASSERT_TRUE(sim.Start({ "--records", "COM3:" + good, "COM3:5:0:1.74", "COM4:2:6:1.50" })) << sim.ErrorText();

    CharTables tables;
    LoadCharTables(TVX_BIN_DIR "/Assets", tables);
    const ThrottleName codes = EncodeVehicleName("BR 218", tables);
    const int seeded = OpenPort(sim.LinkPath("COM3"));
    ASSERT_GE(seeded, 0);
    const LinkFrame name = ToFrame(Exchange(seeded, SealedFrame({ ReadVehicleName, 3 })));
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), name.begin() + 2));
    EXPECT_EQ(ToFrame(Exchange(seeded, SealedFrame({ ReadVehicleData, 3 }))),
        SealedFrame({ ReadVehicleData, 3, 2, 125, 0, 60, 80, 120, 10, 5 }));
    close(seeded);
    // Another throttle keeps its fresh records.
    const int fresh = OpenPort(sim.LinkPath("COM4"));
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(ToFrame(Exchange(fresh, SealedFrame({ ReadVehicleName, 3 }))),
        SealedFrame({ ReadVehicleName, 3, 70, 70, 70, 70, 70, 70, 70, 70 }));
    close(fresh);
    EXPECT_EQ(sim.Stop(), 0);

    // A missing file, or a value a throttle cannot hold, stops the start with a reason.
    (*table)[9].Umax = 30.0f;
    const std::string bad = sim.Dir() + "/zu hoch.tfz";
    ASSERT_TRUE(WriteVehicleFile(bad, *table));
    const std::pair<std::string, std::string> cases[] = {
        { sim.Dir() + "/fehlt.tfz", "cannot read records file" },
        { bad, "record 9: Umax does not fit a byte" },
    };
    for (const auto& [file, reason] : cases) {
        SimRunner failing;
        EXPECT_FALSE(failing.Start({ "--records", "COM3:" + file, "COM3:5:0:1.74" }));
        EXPECT_EQ(failing.ExitCode(), 1);
        EXPECT_NE(failing.ErrorText().find(reason), std::string::npos) << failing.ErrorText();
    }
}

TEST_F(TvxsimTest, EachFaultKindDamagesOneReply)
{
    struct Case {
        const char* kind;
        std::size_t bytes; // what arrives for the damaged request
        std::size_t replyAt; // where the reply starts in them
        int waitMs;
        bool checksumOk;
        int byte0;
    };
    const Case cases[] = {
        { "silent", 0, 0, 400, false, 0 },
        { "badsum", 11, 0, 3000, false, 1 },
        { "reject", 11, 0, 3000, true, 0 },
        { "short", 10, 0, 3000, false, 1 },
        { "late", 11, 0, 3000, true, 1 },
        { "stray", 14, 3, 3000, true, 1 },
        { "extra", 14, 0, 3000, true, 1 },
    };
    int setPoint = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(sim_.Control(std::string("fault COM3:") + c.kind + "@1:1"), "ok");
        WriteBytes(fd_, AsBytes(StatusQueryRequest()));
        // Bytes beyond the expected ones would spoil the clean exchange below.
        const Bytes got = ReadBytes(fd_, c.bytes == 0 ? 1 : c.bytes, c.waitMs);
        if (c.bytes == 0) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_GE(got.size(), c.bytes);
            const LinkFrame reply = ToFrame(got, c.replyAt);
            EXPECT_EQ(reply[0], c.byte0);
            EXPECT_EQ(reply[7], 5);
            if (c.bytes - c.replyAt == 11) {
                EXPECT_EQ(ChecksumMatches(reply), c.checksumOk);
            }
        }
        EXPECT_EQ(got.size(), c.bytes);
        // The fault was used up and left nothing behind on the line.
        ExpectCleanExchange(++setPoint);
    }

    // The late reply was logged when it went out, 300 ms after its request.
    const std::vector<std::string> log = sim_.LogLines();
    long long requestTime = -1;
    long long replyTime = -1;
    int lateRequest = 4 * 2; // every kind before "late" logged its request and a clean exchange
    for (const std::string& line : log) {
        if (line.find(" req ") != std::string::npos && lateRequest-- == 0)
            requestTime = std::stoll(line);
        else if (requestTime >= 0 && replyTime < 0 && line.find(" rep ") != std::string::npos)
            replyTime = std::stoll(line);
    }
    ASSERT_GE(requestTime, 0);
    EXPECT_GE(replyTime - requestTime, 300000);
}

TEST_F(TvxsimTest, CountedFaultsCountTheirCodeAndStandingFaultsLastUntilCleared)
{
    ASSERT_EQ(sim_.Control("fault COM3:silent@5:2"), "ok");
    EXPECT_EQ(Exchange(fd_, SealedFrame({ ReadVehicleData, 1 })).size(), 11u);
    EXPECT_EQ(Exchange(fd_, StatusQueryRequest()).size(), 11u);
    EXPECT_EQ(Exchange(fd_, SealedFrame({ ReadVehicleName, 1 })).size(), 11u);
    EXPECT_TRUE(Exchange(fd_, SealedFrame({ ReadVehicleData, 2 }), 400).empty());
    EXPECT_EQ(Exchange(fd_, SealedFrame({ ReadVehicleData, 3 })).size(), 11u);

    ASSERT_EQ(sim_.Control("fault COM3:reject"), "ok");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ToFrame(Exchange(fd_, StatusQueryRequest()))[0], 0);
    ASSERT_EQ(sim_.Control("clear COM3"), "ok");
    ExpectCleanExchange(1);

    EXPECT_EQ(sim_.Control("fault COM4:silent").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("fault COM3:louder").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("clear COM9").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("frobnicate").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control(std::string(10000, 'x')).rfind("error ", 0), 0u);
    // A NUL byte in a command still gets one whole answer line.
    EXPECT_EQ(sim_.Control(std::string("clear COM3\0x", 12)).rfind("error ", 0), 0u);
    EXPECT_EQ(sim_.Control("clear COM3"), "ok") << "the answers stay in step";
    ExpectCleanExchange(2);
}

TEST_F(TvxsimTest, UnplugAndReplugThroughTheControlChannel)
{
    ExpectCleanExchange(60);
    ASSERT_EQ(sim_.Control("unplug COM3"), "ok");
    EXPECT_FALSE(IsLink(sim_.LinkPath("COM3")));
    pollfd p { fd_, POLLIN, 0 };
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << "the client sees the device vanish";
    close(fd_);

    ASSERT_EQ(sim_.Control("replug COM3"), "ok");
    ASSERT_TRUE(IsLink(sim_.LinkPath("COM3")));
    fd_ = OpenPort(sim_.LinkPath("COM3"));
    ASSERT_GE(fd_, 0);
    EXPECT_EQ(ToFrame(Exchange(fd_, StatusQueryRequest()))[2], 60) << "the throttle kept its state";

    // Triggered by a request: the device vanishes instead of answering it.
    ASSERT_EQ(sim_.Control("fault COM3:unplug@1:2"), "ok");
    ExpectCleanExchange(61);
    WriteBytes(fd_, AsBytes(StatusQueryRequest()));
    p = { fd_, POLLIN, 0 };
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    EXPECT_FALSE(IsLink(sim_.LinkPath("COM3")));
    close(fd_);
    fd_ = -1;

    // A replug of a plugged device is a fresh pseudo-terminal.
    ASSERT_EQ(sim_.Control("fault COM3:replug"), "ok");
    ASSERT_EQ(sim_.Control("replug COM3"), "ok");
    fd_ = OpenPort(sim_.LinkPath("COM3"));
    ASSERT_GE(fd_, 0);
    ExpectCleanExchange(62);
}

TEST_F(TvxsimTest, LogHasOneLinePerRequestAndReply)
{
    const LinkFrame request = SetSpeedRequest(77);
    const LinkFrame reply = ToFrame(Exchange(fd_, request));
    LinkFrame damaged = StatusQueryRequest();
    damaged[10] ^= 0x20;
    EXPECT_TRUE(Exchange(fd_, damaged, 300).empty()) << "a damaged request gets no reply";
    LinkFrame unknown = SealedFrame({ 9, 1 });
    EXPECT_TRUE(Exchange(fd_, unknown, 300).empty()) << "an unknown command gets no reply";
    ASSERT_EQ(sim_.Control("fault COM3:short@1:1"), "ok");
    Exchange(fd_, StatusQueryRequest(), 300);

    const std::vector<std::string> lines = sim_.LogLines();
    ASSERT_EQ(lines.size(), 6u);
    const std::regex format(R"(\d+ COM3 (req|rep)( [0-9A-F]{2}){10,11})");
    long long last = -1;
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, format)) << line;
        const long long stamp = std::stoll(line);
        EXPECT_GE(stamp, last);
        last = stamp;
    }
    EXPECT_EQ(lines[0].substr(lines[0].find(" COM3")), " COM3 req " + HexOf(request));
    EXPECT_EQ(lines[1].substr(lines[1].find(" COM3")), " COM3 rep " + HexOf(reply));
    EXPECT_EQ(lines[2].substr(lines[2].find(" COM3")), " COM3 req " + HexOf(damaged));
    EXPECT_EQ(lines[3].substr(lines[3].find(" COM3")), " COM3 req " + HexOf(unknown));
    EXPECT_EQ(lines[5].substr(lines[5].find(" COM3")), " COM3 rep " + HexOf(reply, 10))
        << "the short reply is logged as sent";
}

TEST(Tvxsim, LatencyHoldsEveryReplyBack)
{
    SimRunner sim;
    ASSERT_TRUE(sim.Start({ "--latency", "16", "COM3:5:0:1.74" })) << sim.ErrorText();
    const int fd = OpenPort(sim.LinkPath("COM3"));
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ChecksumMatches(ToFrame(Exchange(fd, StatusQueryRequest()))));
    close(fd);
    // The simulator's own clock: each reply went out 16 ms after its request.
    const std::vector<std::string> lines = sim.LogLines();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
        EXPECT_GE(std::stoll(lines[i + 1]) - std::stoll(lines[i]), 16000) << lines[i + 1];
}

TEST(Tvxsim, FifoControlAndDeviceMessage)
{
    SimRunner sim;
    const std::string fifo = sim.Dir() + "/control";
    ASSERT_TRUE(sim.Start({ "--port-dir", sim.PortDir(), "--control", fifo, "--baud", "COM3:5:0:1.74" }, false))
        << sim.ErrorText();
    const int control = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(control, 0);
    for (const std::string line : { "set COM3 message 2\n", "set COM3 message 300\n" }) {
        ASSERT_EQ(write(control, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    close(control); // the simulator keeps listening after a writer leaves
    EXPECT_EQ(sim.ReadLine(), "ok");
    EXPECT_EQ(sim.ReadLine().rfind("error ", 0), 0u);

    // Paced at the line's speed, the reply still comes whole.
    const int fd = OpenPort(sim.LinkPath("COM3"));
    ASSERT_GE(fd, 0);
    const LinkFrame reply = ToFrame(Exchange(fd, StatusQueryRequest()));
    EXPECT_TRUE(ChecksumMatches(reply));
    EXPECT_EQ(reply[5], 2);
    close(fd);

    EXPECT_EQ(sim.Stop(), 0);
    struct stat st { };
    EXPECT_NE(lstat(fifo.c_str(), &st), 0) << "the FIFO is removed on exit";
}

TEST(Tvxsim, ObeysOnlyAControlFifoOfItsOwn)
{
    // Whoever may write the FIFO commands the simulator, and a dump writes
    // files with the simulator's rights.
    SimRunner sim;
    const std::string fifo = sim.Dir() + "/control";
    const std::vector<std::string> args = { "--port-dir", sim.PortDir(), "--control", fifo, "COM3:5:0:1.74" };
    struct Case {
        const char* What;
        uid_t Owner;
        mode_t Mode;
    };
    std::vector<Case> refused = { { "a FIFO others may write", geteuid(), 0622 } };
    if (geteuid() == 0)
        refused.push_back({ "another user's FIFO", 4321, 0600 });
    for (const Case& c : refused) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(chmod(fifo.c_str(), c.Mode), 0);
        ASSERT_EQ(chown(fifo.c_str(), c.Owner, c.Owner), 0);
        EXPECT_FALSE(sim.Start(args, false));
        EXPECT_EQ(sim.ExitCode(), 1);
        EXPECT_NE(sim.ErrorText().find("control FIFO"), std::string::npos) << sim.ErrorText();
        struct stat st { };
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << "the FIFO of another stays";
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ASSERT_EQ(unlink(fifo.c_str()), 0);
    }

    // A stale FIFO of its own that only its user may write is used.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(sim.Start(args, false)) << sim.ErrorText();
    const int control = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(control, 0);
    const std::string line = "set COM3 message 7\n";
    ASSERT_EQ(write(control, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(control);
    EXPECT_EQ(sim.ReadLine(), "ok");
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(Tvxsim, DumpsAndLogsOnlyToPlainFilesAndNeverWaitsForAReader)
{
    // A log that is a named pipe ends the start at once with a message,
    // instead of waiting for a reader with the stop signals held back.
    {
        SimRunner sim;
        const std::string pipe = sim.Dir() + "/log";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_FALSE(sim.Start({ "--port-dir", sim.PortDir(), "--log", pipe, "COM3:5:0:1.74" }, false));
        EXPECT_EQ(sim.ExitCode(), 1);
        EXPECT_NE(sim.ErrorText().find("cannot write log"), std::string::npos) << sim.ErrorText();
    }

    SimRunner sim;
    ASSERT_TRUE(sim.Start({ "COM3:5:0:1.74" })) << sim.ErrorText();
    const std::string pipe = sim.Dir() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& target : { pipe, sim.Dir() })
        EXPECT_EQ(sim.Control("dump COM3 " + target), "error cannot write " + target);
    // It goes on answering.
    const int fd = OpenPort(sim.LinkPath("COM3"));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ChecksumMatches(ToFrame(Exchange(fd, StatusQueryRequest()))));
    close(fd);
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(Tvxsim, AStopSignalEndsItAlsoWhileNobodyReadsItsAnswers)
{
    SimRunner sim;
    ASSERT_TRUE(sim.Start({ "COM3:5:0:1.74" })) << sim.ErrorText();
    // Forty long commands whose answers (3 KB each) fill the output pipe.
    std::string commands;
    for (int i = 0; i < 40; ++i)
        commands += std::string(3000, 'x') + " COM3\n";
    sim.SendWithoutWaiting(commands);
    for (int waited = 0; sim.UnreadOutput() < 60000 && waited < 10000; waited += 5)
        usleep(5000);
    ASSERT_GE(sim.UnreadOutput(), 60000) << "the answers should have filled the pipe";

    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(IsLink(sim.LinkPath("COM3"))) << "its links removed on the way out";
}

namespace {

// Whether the terminal behind fd is in exclusive mode; -1 when it cannot tell.
int ExclusiveMode(int fd)
{
    int on = 0;
    return ioctl(fd, TIOCGEXCL, &on) == 0 ? on : -1;
}

} // namespace

// A serial port is given free by its last close, also when the client was
// killed; the simulated one must be too, or a user who is not root cannot
// open it again (root ignores the exclusive mode, so this only shows for
// others; as root the mode itself is looked at).
TEST(Tvxsim, PortIsFreeAgainWhenAKilledClientHadItExclusive)
{
    SimRunner sim;
    ASSERT_TRUE(sim.Start({ "COM3:5:0:1.74" })) << sim.ErrorText();
    const std::string link = sim.LinkPath("COM3");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t client = fork();
    if (client == 0) {
        const int fd = OpenPort(link);
        const char ok = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
        [[maybe_unused]] const auto w = write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 1);
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);

    // The simulator hears of the close a moment later, and gives the port
    // free only while nobody holds it: between two looks this test holds
    // nothing.
    int fd = -1;
    int mode = -1;
    for (int i = 0; i < 500; ++i) {
        fd = OpenPort(link);
        mode = fd >= 0 ? ExclusiveMode(fd) : -1;
        if (mode == 0)
            break;
        if (fd >= 0)
            close(fd);
        fd = -1;
        usleep(10000);
    }
    ASSERT_GE(fd, 0) << "the port stays busy: " << std::strerror(errno);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(ChecksumMatches(ToFrame(Exchange(fd, StatusQueryRequest()))));

    // While a client holds it exclusively, another one coming and going
    // (root can) leaves the mode as it is.
    ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
    const int other = OpenPort(link);
    if (other >= 0)
        close(other);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ChecksumMatches(ToFrame(Exchange(fd, StatusQueryRequest()))));
    EXPECT_EQ(ExclusiveMode(fd), 1);
    close(fd);
    EXPECT_EQ(sim.Stop(), 0);
}
