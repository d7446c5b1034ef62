/*
 * Drives DeviceLink::Exchange against a scripted port and a fake clock, so the reply wait costs no
 * real time. Each test queues replies on the port, sends a request and checks the LinkResult, the
 * frame handed back, the bytes written and how the clock moved. Together they pin down the order
 * of checks on a reply, when a frame is copied out, how leftover input is dropped before each
 * request, the reply deadline, and how port failures reopen the port.
 */
#include "control_status.h"
#include "device_link.h"
#include "scripted_port.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

// Returns the frame's bytes with byte 10 filled in by SealFrame; because the frame is taken by
// value, the caller's frame, such as the const GoodReply, stays unsealed.
std::vector<std::uint8_t> Sealed(LinkFrame f)
{
    SealFrame(f);
    return { f.begin(), f.end() };
}

// A status reply whose checksum byte is left 0 for Sealed to fill in; byte 7 holds 5, which the
// stray-byte test reads to prove the reply was not shifted.
const LinkFrame GoodReply { 1, 1, 0, 0, 0, 0, 120, 5, 1, 74, 0 };

class ExchangeTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and port is built from clock and link from both, so
    // this order must stay.
    FakeClock clock;
    ScriptedPort port { clock };
    DeviceLink link { port, TrelvoPollIntervalMs, clock };

    void SetUp() override
    {
        // Number 3 is the port named COM3, as PortNamesAndPortZero shows; every test starts with
        // the port already open.
        link.SetPortNumber(3);
        ASSERT_TRUE(link.OpenDevicePort());
    }

    LinkExchange Query() { return link.Exchange(StatusQueryRequest()); }
};

std::vector<std::uint8_t> Bytes(const LinkFrame& f)
{
    return { f.begin(), f.end() };
}

} // namespace

TEST_F(ExchangeTest, ResultCodesByReply)
{
    std::vector<std::uint8_t> badSum = Sealed(GoodReply);
    badSum[10] ^= 1;
    std::vector<std::uint8_t> tenBytes = Sealed(GoodReply);
    tenBytes.pop_back();
    // Byte 0 zero with a broken checksum is expected as BadChecksum, not Rejected, so the checksum
    // is judged before byte 0.
    std::vector<std::uint8_t> zeroBadSum = Sealed({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 });
    zeroBadSum[10] ^= 1;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        LinkResult expected;
    };
    // Eleven zero bytes have a matching checksum, since the XOR of zeros is 0, yet are Rejected
    // because of byte 0; anything shorter than FrameSize is NoReply.
    const Case cases[] = {
        { "valid", Sealed(GoodReply), LinkResult::Ok },
        { "eleven zero bytes", std::vector<std::uint8_t>(11, 0), LinkResult::Rejected },
        { "byte 0 zero, good checksum", Sealed({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 }), LinkResult::Rejected },
        { "byte 0 zero, bad checksum", zeroBadSum, LinkResult::BadChecksum },
        { "bad checksum", badSum, LinkResult::BadChecksum },
        { "ten bytes only", tenBytes, LinkResult::NoReply },
        { "nothing", {}, LinkResult::NoReply },
    };
    for (const auto& c : cases) {
        // One reply is queued per exchange, so the cases run in turn on the same open link.
        port.Replies.push_back({ c.reply, 2, false });
        const LinkExchange exchange = Query();
        EXPECT_EQ(exchange.Result, c.expected) << c.name;
        // A whole frame is handed over whatever it says; a short one is not taken.
        const bool taken = c.reply.size() == FrameSize;
        // A short or empty reply must leave an all-zero frame, not bytes left over from the case
        // before.
        EXPECT_EQ(Bytes(exchange.Reply), taken ? c.reply : std::vector<std::uint8_t>(FrameSize, 0)) << c.name;
    }
}

TEST_F(ExchangeTest, RequestGoesOutWithChecksumAndReplyIsCopied)
{
    LinkFrame request = SetSpeedRequest(200);
    // Zeroing the checksum shows that Exchange seals the request itself: the written bytes must
    // equal the properly sealed frame.
    request[10] = 0; // the link computes it
    port.Replies.push_back({ Sealed(GoodReply) });
    const LinkExchange exchange = link.Exchange(request);
    ASSERT_EQ(exchange.Result, LinkResult::Ok);
    ASSERT_EQ(port.Written.size(), 1u);
    EXPECT_EQ(port.Written[0], Sealed(SetSpeedRequest(200)));
    EXPECT_EQ(Bytes(exchange.Reply), Sealed(GoodReply));
}

TEST_F(ExchangeTest, NoReplyHandsOverNoFrameAndWaitsOver200Ms)
{
    port.Replies.push_back({ Sealed(GoodReply) });
    ASSERT_EQ(Query().Result, LinkResult::Ok);
    const std::int64_t start = clock.now;
    port.Replies.push_back({ {}, 0 });
    const LinkExchange silent = Query();
    EXPECT_EQ(silent.Result, LinkResult::NoReply);
    EXPECT_EQ(silent.Reply, LinkFrame {}) << "nothing of the previous reply is handed over again";
    // The wait must pass ReplyTimeoutMs yet stop no later than two polling intervals beyond it.
    EXPECT_GT(clock.now - start, ReplyTimeoutMs);
    EXPECT_LE(clock.now - start, ReplyTimeoutMs + 2 * TrelvoPollIntervalMs);
}

TEST_F(ExchangeTest, AReplyJustInsideTheLimitCounts)
{
    // A reply 200 ms after the request counts and one at 203 ms does not; the next test narrows
    // this to 201 and 202.
    port.Replies.push_back({ Sealed(GoodReply), 200 });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
    port.Replies.push_back({ Sealed(GoodReply), 203 });
    EXPECT_EQ(Query().Result, LinkResult::NoReply);
}

// The hook runs after the request went out; a reply that arrives while it
// runs, however long that takes, is still taken.
TEST_F(ExchangeTest, AReplyArrivingDuringTheWaitHookIsTaken)
{
    std::size_t writtenDuringHook = 0;
    // The hook records how many requests were written and moves the fake clock 300 ms past the
    // deadline; the reply, due 5 ms after the request, must still be taken.
    link.WhileAwaitingReply = [&] {
        writtenDuringHook = port.Written.size();
        clock.now += 300;
    };
    port.Replies.push_back({ Sealed(GoodReply), 5 });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
    EXPECT_EQ(writtenDuringHook, 1u);
}

// The limit is the same whichever polling interval the program uses: a reply
// 201 ms after the request counts, one at 202 ms does not.
TEST(ExchangeDeadline, SameBoundForBothPollingIntervals)
{
    for (const int interval : { TrelvoPollIntervalMs, TrelviPollIntervalMs }) {
        for (const auto& [delay, expected] :
            { std::pair { 201, LinkResult::Ok }, std::pair { 202, LinkResult::NoReply } }) {
            FakeClock clock;
            ScriptedPort port { clock };
            DeviceLink link { port, interval, clock };
            link.SetPortNumber(3);
            ASSERT_TRUE(link.OpenDevicePort());
            port.Replies.push_back({ Sealed(GoodReply), delay });
            EXPECT_EQ(link.Exchange(StatusQueryRequest()).Result, expected)
                << "interval " << interval << " ms, reply at " << delay;
        }
    }
}

TEST_F(ExchangeTest, StrayAndLeftoverBytesAreDiscardedBeforeTheRequest)
{
    // Stray bytes before the request do not shift the reply.
    port.Inject({ 0xAA, 0xBB, 0xCC });
    port.Replies.push_back({ Sealed(GoodReply) });
    const LinkExchange first = Query();
    EXPECT_EQ(first.Result, LinkResult::Ok);
    // Byte 7 of GoodReply is 5, so finding it at index 7 shows the three stray bytes were dropped,
    // not read as the start of the reply.
    EXPECT_EQ(first.Reply[7], 5);

    // A 10-byte reply times out; its bytes are dropped before the next request.
    auto tenBytes = Sealed(GoodReply);
    tenBytes.pop_back();
    port.Replies.push_back({ tenBytes });
    EXPECT_EQ(Query().Result, LinkResult::NoReply);
    // The short reply's 10 bytes are still queued after the NoReply; the next Ok shows they are
    // dropped before that request.
    EXPECT_EQ(port.InputSize(), 10u);
    port.Replies.push_back({ Sealed(GoodReply) });
    EXPECT_EQ(Query().Result, LinkResult::Ok);

    // Extra bytes after a reply stay queued and are dropped by the next exchange.
    auto withExtra = Sealed(GoodReply);
    withExtra.insert(withExtra.end(), { 1, 2, 3 });
    port.Replies.push_back({ withExtra });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
    port.Replies.push_back({ Sealed(GoodReply) });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
    // Empty input at the end shows the last exchange read exactly its 11 bytes after the three
    // extra ones were dropped.
    EXPECT_EQ(port.InputSize(), 0u);
}

TEST_F(ExchangeTest, LineErrorReopensThePortAndTheNextExchangeWorks)
{
    port.Replies.push_back({ Sealed(GoodReply) });
    ASSERT_EQ(Query().Result, LinkResult::Ok);
    auto other = GoodReply;
    // Changing byte 1 makes the damaged reply differ from GoodReply; it comes with a line error
    // and must yield PortError.
    other[1] = 99;
    port.Replies.push_back({ Sealed(other), 1, true });
    const std::size_t opens = port.OpenCalls.size();
    const LinkExchange damaged = Query();
    EXPECT_EQ(damaged.Result, LinkResult::PortError);
    EXPECT_EQ(damaged.Reply, LinkFrame {}) << "the damaged reply is not taken";
    EXPECT_EQ(port.OpenCalls.size(), opens + 1);
    EXPECT_TRUE(link.IsOpen());
    port.Replies.push_back({ Sealed(GoodReply) });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
}

TEST_F(ExchangeTest, FailedWriteIsALineErrorWithoutWaitingForAReply)
{
    port.Replies.push_back({ Sealed(GoodReply) });
    ASSERT_EQ(Query().Result, LinkResult::Ok);
    port.FailWrites = true;
    const std::int64_t start = clock.now;
    const std::size_t opens = port.OpenCalls.size();
    const LinkExchange failed = Query();
    EXPECT_EQ(failed.Result, LinkResult::PortError);
    // Less than ReplyTimeoutMs passes: a refused write ends the exchange without the reply wait.
    EXPECT_LT(clock.now - start, ReplyTimeoutMs);
    EXPECT_EQ(failed.Reply, LinkFrame {});
    EXPECT_EQ(port.OpenCalls.size(), opens + 1) << "the port is reopened";
    port.FailWrites = false;
    port.Replies.push_back({ Sealed(GoodReply) });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
}

TEST_F(ExchangeTest, ClosedPortReportsPortErrorAndReopensWithoutSending)
{
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(Query().Result, LinkResult::PortError);
    EXPECT_TRUE(port.Written.empty()) << "no frame is sent in the call that reopens";
    EXPECT_TRUE(link.IsOpen());
    port.Replies.push_back({ Sealed(GoodReply) });
    EXPECT_EQ(Query().Result, LinkResult::Ok);
    EXPECT_EQ(port.Written.size(), 1u);
}

TEST(DeviceLinkPorts, PortNamesAndPortZero)
{
    FakeClock clock;
    ScriptedPort port(clock);
    DeviceLink link(port, TrelviPollIntervalMs, clock);
    EXPECT_EQ(PortName(3), "COM3");
    EXPECT_EQ(PortName(12), "COM12");

    // Number 0 fails with no open attempt at all, and Exchange then reports PortError and leaves
    // the link closed.
    link.SetPortNumber(0);
    EXPECT_FALSE(link.OpenDevicePort());
    EXPECT_TRUE(port.OpenCalls.empty()) << "port 0 is never even tried";
    EXPECT_EQ(link.Exchange(StatusQueryRequest()).Result, LinkResult::PortError);
    EXPECT_FALSE(link.IsOpen());

    link.SetPortNumber(9); // no such port
    EXPECT_FALSE(link.OpenDevicePort());
    EXPECT_EQ(link.Exchange(StatusQueryRequest()).Result, LinkResult::PortError);
    EXPECT_FALSE(link.IsOpen());

    link.SetPortNumber(2);
    EXPECT_TRUE(link.OpenDevicePort());
    EXPECT_EQ(port.OpenCalls.back(), "COM2");
}
