// The link against the simulator over real pseudo-terminals.
#include "control_status.h"
#include "device_link.h"
#include "env_guard.h"
#include "qt_serial_port.h"
#include "sim_process.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace tvx;

namespace {

// Fixture for the link tests. Each test starts the simulator with two throttles, COM3 and COM7,
// and points port lookup at the simulator's port directory through two environment variables. It
// then opens port 3. Because gtest skips the test body after a fatal failure in SetUp, a simulator
// that does not start or a port that does not open stops the test before any exchange.
class SimExchangeTest : public ::testing::Test {
protected:
    SimProcess sim;
    QtSerialPort port;
    // Declared after port, so port is built before link is given it and is destroyed after link.
    DeviceLink link { port, TrelvoPollIntervalMs };
    EnvGuard env;

    void SetUp() override
    {
        // The spec strings match the replies the tests decode: COM3 answers with address 5, model
        // index 0 and firmware 1.74, and COM7 with address 3, model index 6 and firmware minor 50.
        ASSERT_TRUE(sim.Start({ QStringLiteral("COM3:5:0:1.74"), QStringLiteral("COM7:3:6:1.50") }));
        // Both variables are set before OpenDevicePort below, which is the first call here that
        // has to find the simulated port.
        env.Set("TRELVO_PORT_DIR", sim.PortDir().toStdString());
        env.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        // Port 3 selects the COM3 throttle, which every other test expects to answer with address
        // 5.
        link.SetPortNumber(3);
        ASSERT_TRUE(link.OpenDevicePort());
    }
    void TearDown() override
    {
        link.Close();
        env.Restore();
    }
    // Sends one status query and returns both the result and the raw reply, so tests can check
    // either or decode the reply.
    LinkExchange Query() { return link.Exchange(StatusQueryRequest()); }
};

} // namespace

TEST_F(SimExchangeTest, StatusQueryIdentifiesTheThrottle)
{
    LinkExchange exchange = Query();
    ASSERT_EQ(exchange.Result, LinkResult::Ok);
    StatusReply s = DecodeStatusReply(exchange.Reply);
    EXPECT_EQ(s.Address, 5);
    EXPECT_EQ(s.ModelIndex, 0);
    EXPECT_EQ(s.FirmwareMajor, 1);
    EXPECT_EQ(s.FirmwareMinor, 74);

    // Moving to another port takes a close, a new port number and a fresh open; the second half of
    // the test then decodes the COM7 throttle.
    link.Close();
    link.SetPortNumber(7);
    ASSERT_TRUE(link.OpenDevicePort());
    exchange = Query();
    ASSERT_EQ(exchange.Result, LinkResult::Ok);
    s = DecodeStatusReply(exchange.Reply);
    EXPECT_EQ(s.Address, 3);
    EXPECT_EQ(s.ModelIndex, 6);
    EXPECT_EQ(s.FirmwareMinor, 50);
    // QStringList::value(0) gives an empty string when the simulator logged no request, so a
    // missing request fails this comparison instead of reading past the list.
    EXPECT_EQ(sim.Requests(QStringLiteral("COM7")).value(0), QStringLiteral("01 00 00 00 00 00 00 00 00 00 01"));
}

// For each fault, one query is expected to give the listed result. A second query right after must
// succeed and decode address 5, which shows the fault did not leave the link broken. Even "extra"
// is expected to give Ok on the first query.
TEST_F(SimExchangeTest, FaultsGiveTheirResultsAndTheLinkRecovers)
{
    struct Case {
        const char* fault;
        LinkResult first;
    };
    const Case cases[] = {
        { "silent", LinkResult::NoReply },
        { "badsum", LinkResult::BadChecksum },
        { "reject", LinkResult::Rejected },
        { "short", LinkResult::NoReply },
        { "late", LinkResult::NoReply },
        { "extra", LinkResult::Ok },
    };
    for (const auto& c : cases) {
        // The fault name is put into the control command, and the trailing << labels any failure
        // with the case that caused it.
        ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:%1@1:1").arg(QLatin1String(c.fault)))) << c.fault;
        EXPECT_EQ(Query().Result, c.first) << c.fault;
        if (QLatin1String(c.fault) == QLatin1String("late")) {
            // The late reply comes in whole before the next exchange, which must drop it.
            QDeadlineTimer deadline(5000);
            // Waits in 20 ms steps, for at most 5 s, until a whole frame is buffered. The next
            // Query then really meets a stale reply instead of racing it.
            while (port.BytesWaiting() < FrameSize && !deadline.hasExpired())
                port.WaitForData(20);
            // A fatal assertion here ends the whole test, leaving the remaining fault cases unrun.
            ASSERT_GE(port.BytesWaiting(), FrameSize) << "the late reply never came";
        }
        // The recovery query that follows every fault case, including "late", where it must pass
        // over the buffered stale frame.
        const LinkExchange after = Query();
        EXPECT_EQ(after.Result, LinkResult::Ok) << "after " << c.fault;
        EXPECT_EQ(DecodeStatusReply(after.Reply).Address, 5) << "after " << c.fault;
    }
}

TEST_F(SimExchangeTest, RecordCommandRoundTrip)
{
    // Writes record 7 with a payload. The read below must return that payload unchanged.
    ASSERT_EQ(link.Exchange({ WriteVehicleData, 7, 2, 125, 0, 60, 80, 120, 10, 5, 0 }).Result, LinkResult::Ok);
    const LinkExchange read = link.Exchange({ ReadVehicleData, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    ASSERT_EQ(read.Result, LinkResult::Ok);
    // Only reply bytes 2 through 9 are compared with the payload written. Bytes 0, 1 and 10 are
    // not checked, which is why the expected frame has zeros in its first two places.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(read.Reply[i], (LinkFrame { 0, 0, 2, 125, 0, 60, 80, 120, 10, 5, 0 }[i])) << "byte " << i;
    // Three identical reads of record 8 follow. Only the second is expected to go unanswered, so
    // the armed fault hits just that one exchange.
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:silent@5:2")));
    const LinkFrame read8 { ReadVehicleData, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(link.Exchange(read8).Result, LinkResult::Ok);
    EXPECT_EQ(link.Exchange(read8).Result, LinkResult::NoReply) << "the second ReadVehicleData fails";
    EXPECT_EQ(link.Exchange(read8).Result, LinkResult::Ok);
}

// Unplugging is tested in four steps. The first query after the unplug must fail, with no
// particular result required. The second must report PortError and leave the link closed. After
// the replug, the next query still reports PortError but reopens the port, and the one after that
// succeeds.
TEST_F(SimExchangeTest, UnplugAndReplug)
{
    ASSERT_EQ(Query().Result, LinkResult::Ok);
    ASSERT_TRUE(sim.Control(QStringLiteral("unplug COM3")));
    const LinkResult whileGone = Query().Result;
    EXPECT_NE(whileGone, LinkResult::Ok);
    EXPECT_EQ(Query().Result, LinkResult::PortError) << "the port is gone and cannot be reopened";
    EXPECT_FALSE(link.IsOpen());
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM3")));
    // The first call after replugging reopens the port, the next one talks.
    EXPECT_EQ(Query().Result, LinkResult::PortError);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(Query().Result, LinkResult::Ok);
}

// With the stray-byte fault armed, one query must not succeed, and the link must be usable again
// for the next one.
TEST_F(SimExchangeTest, StrayBytesBeforeTheReplyAreNotTakenAsAReply)
{
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:stray@1:1")));
    EXPECT_NE(Query().Result, LinkResult::Ok);
    EXPECT_EQ(Query().Result, LinkResult::Ok);
}
