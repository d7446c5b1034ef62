#include "throttle_control.h"

#include "control_status.h"
#include "qt_serial_port.h"
#include "sim_process.h"
#include "stop_wait_window.h"
#include "throttle_registry.h"
#include "throttle_test_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <vector>

namespace tvx {
namespace {

// Real time, but notes each sleep and whether the wait window was up then.
class SpyClock final : public Clock {
public:
    std::int64_t NowMs() override { return SystemClock().NowMs(); }
    void SleepMs(int ms) override
    {
        Sleeps.push_back(ms);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("StopWaitWindow") && w->isVisible())
                WaitWindowTitles << w->windowTitle();
        }
        SystemClock().SleepMs(ms);
    }
    std::vector<int> Sleeps;
    QStringList WaitWindowTitles;
};

class DriveButtonTest : public ThrottleTest {
protected:
    void Drive() { StartThrottleProgram(*state_, dialogs_, launcher_, nullptr); }
};

TEST_F(DriveButtonTest, WithoutDevicesFirstSaysNoneConnectedThenNoFurtherWindow)
{
    Drive();
    Drive();
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(),
        QStringList({ NoFurtherDeviceText(), NoFurtherThrottleWindowText(), NoFurtherThrottleWindowText() }));
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs_.Shown[1].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(NoFurtherDeviceText(),
        QStringLiteral("Es ist kein weiterer Fahrregler mit Trelvo verbunden!\n"
                       "Bitte zu 'Fahrregler verbinden' gehen und nach angeschlossenen\n"
                       "Fahrreglern suchen lassen!"));
    EXPECT_EQ(NoFurtherThrottleWindowText(),
        QString::fromUtf8("Es kann kein weiterer Bildschirm-Fahrregler geöffnet werden!\n"
                          "Bitte klicken Sie im Start-Fenster\n"
                          "'Alle Bildschirm-Fahrregler schließen'."));

    CloseAllThrottles(*state_);
    dialogs_.Clear();
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherDeviceText() }));
}

TEST_F(DriveButtonTest, StartsConfiguredDevicesInOrderIntoSuccessiveSlots)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 12;
    Drive();
    RecorderLines(1); // so that the lines come in start order
    Drive();
    const QStringList lines = RecorderLines(2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], WorkPath() + QStringLiteral("|2 10 350"));
    EXPECT_EQ(lines[1], WorkPath() + QStringLiteral("|5 220 350"));
    EXPECT_TRUE(dialogs_.Shown.empty());
    ASSERT_TRUE(state_->DeviceTable[2].Program);
    EXPECT_EQ(state_->DeviceTable[2].Program->Process().state(), QProcess::Running);
    EXPECT_FALSE(state_->DeviceTable[3].Program);

    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherDeviceText() }));
    EXPECT_EQ(state_->NextDevice, 17);
    EXPECT_EQ(state_->NextSlot, 2);
}

TEST_F(DriveButtonTest, SeventeenStartsThenNoFurtherWindow)
{
    for (int i = 0; i < DeviceCount; ++i)
        state_->DeviceTable[i].ComPort = i + 1;
    for (int i = 0; i < DeviceCount; ++i)
        Drive();
    EXPECT_TRUE(dialogs_.Shown.empty());
    // The recorders run side by side, so their lines come in any order.
    const QStringList args = RecordedArguments(DeviceCount);
    ASSERT_EQ(args.size(), DeviceCount);
    EXPECT_TRUE(args.contains(QStringLiteral("6 10 610")));
    EXPECT_TRUE(args.contains(QStringLiteral("16 850 700")));

    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherThrottleWindowText() }));
}

TEST_F(DriveButtonTest, FailedStartIsReportedAndStillUsesDeviceAndSlot)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    launcher_.SetProgram(QDir(WorkPath()).filePath(QStringLiteral("no-such-trelvi")));
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ ThrottleStartFailedText() }));
    EXPECT_FALSE(state_->DeviceTable[2].Program);
    EXPECT_EQ(state_->NextDevice, 3);
    EXPECT_EQ(state_->NextSlot, 1);

    launcher_.SetProgram(QStringLiteral(TRELVI_RECORDER));
    Drive();
    EXPECT_EQ(RecordedArguments(1), QStringList({ QStringLiteral("5 220 350") }));
}

class CloseAllTest : public ThrottleTest {
protected:
    void SetUp() override
    {
        ThrottleTest::SetUp();
        ASSERT_TRUE(sim_.Start(
            { QStringLiteral("COM3:2:0:1.74"), QStringLiteral("COM7:5:4:1.50"), QStringLiteral("COM9:9:0:1.74") }));
        env_.Set("TRELVO_PORT_DIR", sim_.PortDir().toStdString());
    }

    void TearDown() override { ThrottleTest::TearDown(); }

    int CloseAll()
    {
        QtSerialPort port;
        return CloseAllThrottles(*state_, port, clock_);
    }

    void Drive() { StartThrottleProgram(*state_, dialogs_, launcher_, nullptr); }

    SimProcess sim_;
    SpyClock clock_;
};

TEST_F(CloseAllTest, WithoutStartedThrottlesOnlyResetsTheCounters)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->NextDevice = 17;
    state_->NextSlot = 4;
    state_->SelectedDevice = 9;
    EXPECT_EQ(CloseAll(), 0);
    EXPECT_EQ(state_->NextDevice, 0);
    EXPECT_EQ(state_->NextSlot, 0);
    EXPECT_EQ(state_->SelectedDevice, 0);
    EXPECT_TRUE(clock_.Sleeps.empty());
    EXPECT_TRUE(clock_.WaitWindowTitles.isEmpty());
    EXPECT_TRUE(sim_.Requests(QStringLiteral("COM3")).isEmpty());
}

TEST_F(CloseAllTest, KillsStartedThrottlesThenStopsTheirDevices)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    state_->DeviceTable[9].ComPort = 9; // configured, never started: gets no stop
    Drive();
    Drive();
    RecorderLines(2);
    const auto first = state_->DeviceTable[2].Program;
    const auto second = state_->DeviceTable[5].Program;
    ASSERT_TRUE(first && second);
    state_->SelectedDevice = 5;

    EXPECT_EQ(CloseAll(), 2);
    EXPECT_FALSE(first->IsRunning());
    EXPECT_FALSE(second->IsRunning());
    for (const DeviceEntry& entry : state_->DeviceTable)
        EXPECT_FALSE(entry.Program);
    ASSERT_FALSE(clock_.Sleeps.empty());
    // The wait comes first, in slices of at most 10 ms with paint events
    // between them, and adds up to 500 ms.
    int waited = 0;
    for (std::size_t i = 0; i < clock_.Sleeps.size() && waited < 500; ++i) {
        EXPECT_LE(clock_.Sleeps[i], 10);
        waited += clock_.Sleeps[i];
    }
    EXPECT_EQ(waited, 500);
    EXPECT_EQ(clock_.WaitWindowTitles.value(0), QStringLiteral("Bitte warten..."));
    const QString stop = LogHex(ImmediateStopRequest());
    EXPECT_EQ(stop, QStringLiteral("01 00 00 01 00 01 00 00 00 00 01"));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM7")), QStringList({ stop }));
    EXPECT_TRUE(sim_.Requests(QStringLiteral("COM9")).isEmpty());
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_EQ(state_->NextDevice, 0);
    EXPECT_EQ(state_->NextSlot, 0);
    EXPECT_EQ(state_->SelectedDevice, 0);

    // The wait window is gone again, and the next Drive starts from the first slot.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("StopWaitWindow") && w->isVisible());
    Drive();
    EXPECT_EQ(RecordedArguments(3).value(2), QStringLiteral("2 10 350"));
}

TEST_F(CloseAllTest, ThrottleAWindowSwitchedToIsStoppedAndAWindowThatHoldsOnIsKilled)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    // The window started for 2 drives throttle 9 now and does not end when
    // asked (busy in a names load): after the grace it is killed, and the
    // throttle it drove is stopped by Trelvo.
    env_.Set("TRELVI_RECORDER_SWITCH", "2 9 9");
    env_.Set("TRELVI_RECORDER_HOLD", "2");
    Drive();
    Drive();
    RecorderLines(2);
    const auto held = state_->DeviceTable[2].Program;
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->Watch().DrivenIndex() == 9; }, 5000));

    EXPECT_EQ(CloseAll(), 2);
    EXPECT_FALSE(held->IsRunning());
    const QString stop = LogHex(ImmediateStopRequest());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM7")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM9")), QStringList({ stop }));
    EXPECT_TRUE(dialogs_.Shown.empty()) << "Close all reports nothing";
}

TEST_F(DriveButtonTest, EscAsksEveryRunningWindowForAStop)
{
    state_->DeviceTable[1].ComPort = 2;
    state_->DeviceTable[4].ComPort = 5;
    state_->DeviceTable[6].ComPort = 8;
    Drive();
    Drive();
    Drive();
    RecorderLines(3);
    state_->DeviceTable[4].Program->Disarm();
    state_->DeviceTable[4].Program->Kill(); // closed before: nobody to ask

    EXPECT_EQ(StopAllTrains(*state_), 2);
    QStringList stops;
    for (const QString& line : RecorderLines(5)) {
        if (line.endsWith(QLatin1String("|stop")))
            stops << line;
    }
    stops.sort();
    EXPECT_EQ(stops, QStringList({ QStringLiteral("1 10 350|stop"), QStringLiteral("6 430 350|stop") }));
    EXPECT_TRUE(state_->DeviceTable[1].Program->IsRunning());
    EXPECT_TRUE(state_->DeviceTable[6].Program->IsRunning());
    EXPECT_EQ(state_->NextDevice, 7) << "nothing is reset";
}

TEST_F(CloseAllTest, WindowsOfACrashedTrelvoAreEndedByTheNextOneWithTheirStops)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    env_.Set("TRELVI_RECORDER_SWITCH", "2 9 9");
    env_.Set("TRELVI_RECORDER_HOLD", "2"); // ignores the polite end: killed after the grace
    Drive();
    Drive();
    RecorderLines(2);
    const auto held = state_->DeviceTable[2].Program;
    const auto other = state_->DeviceTable[5].Program;
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->Watch().DrivenIndex() == 9; }, 5000));
    const std::filesystem::path run = ThrottleRegistryFolder();
    ASSERT_FALSE(run.empty());
    auto entries = ReadThrottleRegistry(run);
    ASSERT_EQ(entries.size(), 2u);
    const std::filesystem::path program = TRELVI_RECORDER;
    QtSerialPort port;
    EXPECT_EQ(EndOrphanedThrottles(run, state_->WorkDir, program, port, clock_), 0)
        << "windows of a running Trelvo are its own";

    // The Trelvo that started them is gone: nobody reads their channel any more.
    for (RegisteredThrottle& t : entries) {
        EXPECT_EQ(t.Driven.back().ComPort, t.DeviceIndex == 2 ? 9 : t.ComPort);
        t.OwnerPid = 0;
        ASSERT_TRUE(RegisterThrottle(run, t));
    }
    held->Disarm();
    other->Disarm();
    EXPECT_EQ(EndOrphanedThrottles(run, state_->WorkDir, program, port, clock_), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !held->IsRunning() && !other->IsRunning(); }, 5000));
    const QString stop = LogHex(ImmediateStopRequest());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM7")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM9")), QStringList({ stop }));
    EXPECT_TRUE(ReadThrottleRegistry(run).empty());
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(CloseAllTest, ThrottlesAlreadyEndedOrOnMissingPortsAreStillHandled)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[4].ComPort = 42; // the port is gone: its stop fails quietly
    Drive();
    Drive();
    RecorderLines(2);
    // The first one has ended before, without a word on its channel (as a
    // killed Trelvi does): the watchdog stops its throttle and says so.
    state_->DeviceTable[2].Program->Kill();
    const QString stop = LogHex(ImmediateStopRequest());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Kind, QStringLiteral("notice"));
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs_.Shown[0].Text, ThrottleEndedText(QStringLiteral("Nr. 2"), true));

    // Close all still sends its own stop to both devices; nothing more is said.
    EXPECT_EQ(CloseAll(), 2);
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop, stop }));
    EXPECT_FALSE(state_->DeviceTable[4].Program);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST(StopWaitWindow, LooksAsSpecified)
{
    StopWaitWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Bitte warten..."));
    EXPECT_EQ(window.pos(), QPoint(150, 200));
    EXPECT_EQ(window.size(), QSize(200, 50));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const auto* text = window.findChild<QLabel*>(QStringLiteral("StopWaitText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Fahrzeuge werden angehalten!"));
    EXPECT_EQ(text->geometry(), QRect(10, 10, 180, 40));
    EXPECT_EQ(text->alignment(), Qt::AlignCenter);
}

} // namespace
} // namespace tvx
