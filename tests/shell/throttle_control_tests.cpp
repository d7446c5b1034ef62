#include "throttle_control.h"

#include "control_status.h"
#include "qt_serial_port.h"
#include "sim_process.h"
#include "stop_wait_window.h"
#include "throttle_test_fixture.h"

#include <QApplication>
#include <QLabel>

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
              QStringList({NoFurtherDeviceText(), NoFurtherThrottleWindowText(), NoFurtherThrottleWindowText()}));
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs_.Shown[1].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(NoFurtherDeviceText(),
              QStringLiteral("Es ist kein weiterer Fahregler mit Trelvo verbunden!\n"
                             "Bitte zu 'Fahrregler verbinden' gehen und nach angeschlossenen\n"
                             "Fahreglern suchen lassen!"));
    EXPECT_EQ(NoFurtherThrottleWindowText(),
              QString::fromUtf8("Es kann kein weiterer Bildschirm-Fahrregler geöffnet werden!\n"
                                "Bitte klicken Sie im Start-Fenster\n"
                                "'Alle Bildschirm-Fahrregler schließen'."));

    CloseAllThrottles(*state_);
    dialogs_.Clear();
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({NoFurtherDeviceText()}));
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
    EXPECT_EQ(state_->DeviceTable[2].Program->state(), QProcess::Running);
    EXPECT_FALSE(state_->DeviceTable[3].Program);

    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({NoFurtherDeviceText()}));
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
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({NoFurtherThrottleWindowText()}));
}

TEST_F(DriveButtonTest, FailedStartIsReportedAndStillUsesDeviceAndSlot)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    launcher_.SetProgram(QDir(WorkPath()).filePath(QStringLiteral("no-such-trelvi")));
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({QStringLiteral("Trelvi konnte nicht gestartet werden!")}));
    EXPECT_FALSE(state_->DeviceTable[2].Program);
    EXPECT_EQ(state_->NextDevice, 3);
    EXPECT_EQ(state_->NextSlot, 1);

    launcher_.SetProgram(QStringLiteral(TRELVI_RECORDER));
    Drive();
    EXPECT_EQ(RecordedArguments(1), QStringList({QStringLiteral("5 220 350")}));
}

class CloseAllTest : public ThrottleTest {
protected:
    void SetUp() override
    {
        ThrottleTest::SetUp();
        ASSERT_TRUE(sim_.Start({QStringLiteral("COM3:2:0:1.74"), QStringLiteral("COM7:5:4:1.50")}));
        qputenv("TRELVO_PORT_DIR", sim_.PortDir().toUtf8());
    }

    void TearDown() override
    {
        qunsetenv("TRELVO_PORT_DIR");
        ThrottleTest::TearDown();
    }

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
    EXPECT_EQ(first->state(), QProcess::NotRunning);
    EXPECT_EQ(second->state(), QProcess::NotRunning);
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
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({stop}));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM7")), QStringList({stop}));
    EXPECT_EQ(state_->NextDevice, 0);
    EXPECT_EQ(state_->NextSlot, 0);
    EXPECT_EQ(state_->SelectedDevice, 0);

    // The wait window is gone again, and the next Drive starts from the first slot.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("StopWaitWindow") && w->isVisible());
    Drive();
    EXPECT_EQ(RecordedArguments(3).value(2), QStringLiteral("2 10 350"));
}

TEST_F(CloseAllTest, ThrottlesAlreadyEndedOrOnMissingPortsAreStillHandled)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[4].ComPort = 42; // the port is gone: its stop fails quietly
    Drive();
    Drive();
    RecorderLines(2);
    // The user closed the first throttle window before.
    state_->DeviceTable[2].Program->kill();
    state_->DeviceTable[2].Program->waitForFinished(5000);

    EXPECT_EQ(CloseAll(), 2);
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({LogHex(ImmediateStopRequest())}));
    EXPECT_FALSE(state_->DeviceTable[4].Program);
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
