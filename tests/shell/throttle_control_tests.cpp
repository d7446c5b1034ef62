/*
 * Tests how the drive button, close-all and Esc (stop-all) actions start, stop and end throttle
 * windows, and how windows left behind by an earlier run are recovered. Each test gives some
 * device-table entries a COM port, then presses Drive, which calls StartThrottleProgram with the
 * recorder as the throttle program. It then checks the recorder's log, the dialogs shown, the
 * requests each simulated port received, and the NextDevice, NextSlot and SelectedDevice counters.
 * CloseAllTest adds a port simulator and a clock that passes real time while noting each sleep.
 * The recovery test fills a registry folder by hand with records whose owner is gone.
 */
#include "throttle_control.h"

#include "control_status.h"
#include "fake_clock.h"
#include "qt_serial_port.h"
#include "sim_process.h"
#include "stop_wait_window.h"
#include "throttle_registry.h"
#include "throttle_registry_platform.h"
#include "throttle_test_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <vector>

namespace tvx {
namespace {

class DriveButtonTest : public ThrottleTest {
protected:
    // One press of the drive button against the fixture's shared processes, dialogs and launcher,
    // so repeated calls move NextDevice and NextSlot forward.
    void Drive() { StartThrottleProgram(*throttles_, dialogs_, launcher_, nullptr); }
};

TEST_F(DriveButtonTest, WithoutDevicesFirstSaysNoneConnectedThenNoFurtherWindow)
{
    Drive();
    // No entry has a port, so the first press warns that no device is connected. The next two get
    // the no-further-window warning instead, so the failed search is remembered between presses.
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

    // With nothing started, closing all only resets the counters (see
    // WithoutStartedThrottlesOnlyResetsTheCounters), so the next press warns about devices again.
    CloseAllThrottles(*throttles_);
    dialogs_.Clear();
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherDeviceText() }));
}

TEST_F(DriveButtonTest, StartsConfiguredDevicesInOrderIntoSuccessiveSlots)
{
    // Only devices 2 and 5 have a port, so two presses start them in index order into slots 0 and
    // 1.
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 12;
    Drive();
    // Waiting for the first line before the second press keeps the log in start order; otherwise
    // both recorders could write in either order.
    RecorderLines(1); // so that the lines come in start order
    Drive();
    const QStringList lines = RecorderLines(2);
    ASSERT_EQ(lines.size(), 2);
    // Each line is the working directory, then index, x and y: the second slot lies on the same
    // row (y 350) as the first, at x 220 instead of 10.
    EXPECT_EQ(lines[0], WorkPath() + QStringLiteral("|2 10 350"));
    EXPECT_EQ(lines[1], WorkPath() + QStringLiteral("|5 220 350"));
    EXPECT_TRUE(dialogs_.Shown.empty());
    ASSERT_TRUE(state_->DeviceTable[2].Program);
    EXPECT_TRUE(state_->DeviceTable[2].Program->IsRunning());
    // Device 3 has no port and so gets no program.
    EXPECT_FALSE(state_->DeviceTable[3].Program);

    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherDeviceText() }));
    // The third search ran past the last entry, leaving NextDevice at 17, while NextSlot counts
    // only the two windows started.
    EXPECT_EQ(state_->NextDevice, 17);
    EXPECT_EQ(state_->NextSlot, 2);
}

TEST_F(DriveButtonTest, SeventeenStartsThenNoFurtherWindow)
{
    // Ports 1 to DeviceCount, one per entry, so every press finds a device.
    for (int i = 0; i < DeviceCount; ++i)
        state_->DeviceTable[i].ComPort = i + 1;
    for (int i = 0; i < DeviceCount; ++i)
        Drive();
    EXPECT_TRUE(dialogs_.Shown.empty());
    // The recorders run side by side, so their lines come in any order.
    const QStringList args = RecordedArguments(DeviceCount);
    ASSERT_EQ(args.size(), DeviceCount);
    // Samples from rows lower down the 1280-wide layout show that placement goes past the first
    // row.
    EXPECT_TRUE(args.contains(QStringLiteral("6 10 610")));
    EXPECT_TRUE(args.contains(QStringLiteral("16 850 700")));

    // Devices and slots are both used up; this press gets the window warning, not the device
    // warning.
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherThrottleWindowText() }));
}

TEST_F(DriveButtonTest, FailedStartIsReportedAndStillUsesDeviceAndSlot)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    // Points the launcher at a program that does not exist, so the start fails.
    launcher_.SetProgram(QDir(WorkPath()).filePath(QStringLiteral("no-such-trelvi")));
    Drive();
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ ThrottleStartFailedText() }));
    EXPECT_FALSE(state_->DeviceTable[2].Program);
    // Even a failed start moves past device 2 and takes slot 0, so device 2 is not retried.
    EXPECT_EQ(state_->NextDevice, 3);
    EXPECT_EQ(state_->NextSlot, 1);

    launcher_.SetProgram(QStringLiteral(TRELVI_RECORDER));
    Drive();
    // The next start therefore gets device 5 in slot 1, at x 220.
    EXPECT_EQ(RecordedArguments(1), QStringList({ QStringLiteral("5 220 350") }));
}

// Each test runs a port simulator serving COM3, COM7 and COM9; any other port, such as COM42, gets
// no answer.
class CloseAllTest : public ThrottleTest {
protected:
    void SetUp() override
    {
        ThrottleTest::SetUp();
        ASSERT_TRUE(sim_.Start(
            { QStringLiteral("COM3:2:0:1.74"), QStringLiteral("COM7:5:4:1.50"), QStringLiteral("COM9:9:0:1.74") }));
        // The simulator's folder goes into the environment so the code under test opens its ports;
        // env_ restores the environment in TearDown.
        env_.Set("TRELVO_PORT_DIR", sim_.PortDir().toStdString());
    }

    void TearDown() override { ThrottleTest::TearDown(); }

    // Passes the spying clock so that the grace wait can be checked slice by slice.
    int CloseAll() { return CloseAllThrottles(*throttles_, clock_); }

    void Drive() { StartThrottleProgram(*throttles_, dialogs_, launcher_, nullptr); }

    // Waits, with the event loop running, until count messages were shown.
    bool WaitForMessages(std::size_t count)
    {
        // qWaitFor keeps the event loop running, so messages queued from watcher threads get
        // shown; it returns false after 10 s.
        return QTest::qWaitFor([&] { return dialogs_.Shown.size() >= count; }, 10000);
    }
    // True only when the port's requests equal exactly this list, not merely contain it.
    bool WaitForRequests(const QString& port, const QStringList& requests)
    {
        return QTest::qWaitFor([&] { return sim_.Requests(port) == requests; }, 10000);
    }
    // SIGKILL ends the window the way a crash would; tests pass SIGSTOP to freeze it the way a
    // hang would.
    static void Kill(const ThrottleHandle* throttle, int signal = SIGKILL)
    {
        ::kill(static_cast<pid_t>(throttle->Pid()), signal);
    }

    // Real time, but notes each sleep and whether the wait window was up then.
    FakeClock SpyClock()
    {
        FakeClock clock;
        // Real time must pass so that killed or asked windows really get time to end during the
        // wait.
        clock.PassesRealTime = true;
        // The lambda holds this, which stays valid because the clock lives in clock_ of the same
        // fixture.
        clock.OnSleep = [this](int) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The object name and visibility pick out the wait window; a hidden one does not
                // count.
                if (w->objectName() == QLatin1String("stopWaitWindow") && w->isVisible())
                    waitWindowTitles_ << w->windowTitle();
            }
        };
        return clock;
    }

    SimProcess sim_;
    QStringList waitWindowTitles_;
    FakeClock clock_ = SpyClock();
};

// Nothing was started, so even a configured port gets no stop, and no wait or wait window happens.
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
    EXPECT_TRUE(waitWindowTitles_.isEmpty());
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
    // A nonzero selection lets the test see that close-all resets it.
    state_->SelectedDevice = 5;

    // The count is the number of started windows that were ended.
    EXPECT_EQ(CloseAll(), 2);
    EXPECT_FALSE(first->IsRunning());
    EXPECT_FALSE(second->IsRunning());
    for (const DeviceEntry& entry : state_->DeviceTable)
        EXPECT_FALSE(entry.Program);
    ASSERT_FALSE(clock_.Sleeps.empty());
    // The wait comes first, in slices of at most 10 ms with paint events
    // between them, and adds up to 500 ms.
    int waited = 0;
    // Only the leading sleeps, up to 500 ms, are summed; later sleeps belong to other steps. For
    // example, 50 slices of 10 ms reach exactly 500.
    for (std::size_t i = 0; i < clock_.Sleeps.size() && waited < 500; ++i) {
        EXPECT_LE(clock_.Sleeps[i], 10);
        waited += clock_.Sleeps[i];
    }
    EXPECT_EQ(waited, 500);
    // value(0) keeps the check from going out of range if the window was never seen.
    EXPECT_EQ(waitWindowTitles_.value(0), QStringLiteral("Bitte warten..."));
    const QString stop = LogHex(ImmediateStopRequest());
    // Pins the logged form of the stop request that the port checks below compare against.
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
        EXPECT_FALSE(w->objectName() == QLatin1String("stopWaitWindow") && w->isVisible());
    Drive();
    // The third recorder line comes from the new start; it carries the same arguments as the very
    // first, so slot 0 is reused.
    EXPECT_EQ(RecordedArguments(3).value(2), QStringLiteral("2 10 350"));
}

TEST_F(CloseAllTest, ThrottleAWindowSwitchedToIsStoppedAndAWindowThatHoldsOnIsKilled)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    // The window started for 2 drives throttle 9 now and does not end when
    // asked (busy in a names load): after the grace it is killed, and the
    // throttle it drove is stopped by Trelvo.
    state_->DeviceTable[9].ComPort = 9;
    // The recorder for device 2 announces that it drives 9 on COM 9, and ignores SIGTERM.
    env_.Set("TRELVI_RECORDER_SWITCH", "2 9 9");
    env_.Set("TRELVI_RECORDER_HOLD", "2");
    Drive();
    Drive();
    RecorderLines(2);
    const auto held = state_->DeviceTable[2].Program;
    // Wait until the watcher has read the switch; without it, close-all would not know that COM9
    // is driven.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->DrivenIndex() == 9; }, 5000));

    // Still two ended: the held window is killed after the grace.
    EXPECT_EQ(CloseAll(), 2);
    EXPECT_FALSE(held->IsRunning());
    const QString stop = LogHex(ImmediateStopRequest());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM7")), QStringList({ stop }));
    // Exactly one stop per port: COM3 for the held window's first device, COM7 for device 5, COM9
    // for the throttle it switched to.
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM9")), QStringList({ stop }));
    EXPECT_TRUE(dialogs_.Shown.empty()) << "Close all reports nothing";
}

// This fixture has no port simulator: stop requests here reach the recorders through their
// standard input.
TEST_F(DriveButtonTest, EscAsksEveryRunningWindowForAStop)
{
    state_->DeviceTable[1].ComPort = 2;
    state_->DeviceTable[4].ComPort = 5;
    state_->DeviceTable[6].ComPort = 8;
    Drive();
    Drive();
    Drive();
    RecorderLines(3);
    const auto closed = state_->DeviceTable[4].Program;
    ::kill(static_cast<pid_t>(closed->Pid()), SIGKILL); // ended before: nobody to ask
    // Wait until the watcher sees it ended, so StopAllTrains skips it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed->IsRunning(); }, 5000));

    // Only the two running windows are asked.
    EXPECT_EQ(StopAllTrains(*throttles_), 2);
    QStringList stops;
    // Waits for three start lines plus two echoed stop lines; an echoed line has the form
    // "arguments|stop".
    for (const QString& line : RecorderLines(5)) {
        if (line.endsWith(QLatin1String("|stop")))
            stops << line;
    }
    // The two recorders write side by side, so sorting fixes the order.
    stops.sort();
    EXPECT_EQ(stops, QStringList({ QStringLiteral("1 10 350|stop"), QStringLiteral("6 430 350|stop") }));
    EXPECT_TRUE(state_->DeviceTable[1].Program->IsRunning());
    EXPECT_TRUE(state_->DeviceTable[6].Program->IsRunning());
    // One past device 6, the last one started.
    EXPECT_EQ(state_->NextDevice, 7) << "nothing is reset";
}

TEST_F(CloseAllTest, KilledWindowsTrainIsStoppedAndCloseAllSaysWhichStopWentUnanswered)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[4].ComPort = 42; // the port is gone: its stop cannot be answered
    Drive();
    Drive();
    RecorderLines(2);
    // The first one ends without a word on its channel, as a killed Trelvi
    // does: the watchdog stops its throttle and says so.
    Kill(state_->DeviceTable[2].Program);
    const QString stop = LogHex(ImmediateStopRequest());
    // The watcher's message arrives through the event loop, hence the wait.
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(dialogs_.Shown[0].Kind, QStringLiteral("notice"));
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("Warnung"));
    // No name is set, so the window is called by number.
    EXPECT_EQ(dialogs_.Shown[0].Text, ThrottleEndedText(QStringLiteral("Nr. 2"), true));

    // Close all still sends its own stop to both devices, and says that the
    // one on the missing port could not be stopped.
    EXPECT_EQ(CloseAll(), 2);
    // Close-all sends its own stop to COM3 although the watcher already stopped it.
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop, stop }));
    EXPECT_FALSE(state_->DeviceTable[4].Program);
    // The second message, about the stop on COM42 that got no answer, also comes through the event
    // loop.
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(dialogs_.Shown[1].Kind, QStringLiteral("notice"));
    EXPECT_EQ(dialogs_.Shown[1].Text, ThrottleNotStoppedText(QStringLiteral("Nr. 4")));
}

TEST_F(CloseAllTest, AFrozenWindowIsEndedAndItsTrainStopped)
{
    // With a name set, messages call the device by its name in quotes.
    state_->DeviceTable[2].Name = "Keller";
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    Drive();
    Drive();
    RecorderLines(2);
    const auto frozen = state_->DeviceTable[2].Program;
    // Heard alive, then stopped (as by SIGSTOP, a hang): it says no more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frozen->Heard(); }, 10000));
    // SIGSTOP leaves the process present but silent; the watcher ends it and stops its throttle on
    // COM3.
    Kill(frozen, SIGSTOP);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_FALSE(frozen->IsRunning());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ LogHex(ImmediateStopRequest()) }));
    EXPECT_EQ(dialogs_.Shown[0].Text, ThrottleFrozenText(QStringLiteral("'Keller'"), true));
    // The other window is left alone, and its port gets no stop.
    EXPECT_TRUE(state_->DeviceTable[5].Program->IsRunning()) << "the healthy one goes on";
    EXPECT_TRUE(sim_.Requests(QStringLiteral("COM7")).isEmpty());
}

TEST_F(CloseAllTest, EscEndsAWindowThatDoesNotConfirmAndStopsWhatAWindowLeftBehind)
{
    state_->DeviceTable[2].ComPort = 3;
    state_->DeviceTable[5].ComPort = 7;
    state_->DeviceTable[9].ComPort = 9;
    env_.Set("TRELVI_RECORDER_SWITCH", "5 9 9"); // the window for 5 drives 9 now
    Drive();
    Drive();
    RecorderLines(2);
    const auto frozen = state_->DeviceTable[2].Program;
    const auto switched = state_->DeviceTable[5].Program;
    ASSERT_TRUE(QTest::qWaitFor([&] { return switched->DrivenIndex() == 9; }, 5000));
    Kill(frozen, SIGSTOP);

    // Both windows still count as running when asked; the frozen one is only found out afterwards.
    EXPECT_EQ(StopAllTrains(*throttles_), 2);
    const QString stop = LogHex(ImmediateStopRequest());
    // Nobody drives 7 any more: Trelvo stops it itself.
    EXPECT_TRUE(WaitForRequests(QStringLiteral("COM7"), { stop }));
    // The frozen one does not confirm: ended, its throttle stopped directly.
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_FALSE(frozen->IsRunning());
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ stop }));
    EXPECT_EQ(dialogs_.Shown[0].Text, ThrottleFrozenText(QStringLiteral("Nr. 2"), true));
    EXPECT_TRUE(switched->IsRunning()) << "it confirmed";
    // COM9 gets nothing because window 5 confirmed and stops that throttle itself.
    EXPECT_TRUE(sim_.Requests(QStringLiteral("COM9")).isEmpty()) << "its window stops it";
}

TEST_F(CloseAllTest, ABusyWindowThreadDoesNotHoldUpTheStop)
{
    state_->DeviceTable[2].ComPort = 3;
    Drive();
    RecorderLines(1);
    Kill(state_->DeviceTable[2].Program);
    // This thread does nothing else for a second; the stop goes out meanwhile.
    QThread::msleep(1000);
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")), QStringList({ LogHex(ImmediateStopRequest()) }));
    EXPECT_TRUE(dialogs_.Shown.empty()) << "the message waits for this thread";
    EXPECT_TRUE(WaitForMessages(1));
}

TEST_F(CloseAllTest, AnEarlierTrelvosWindowsAndTheirTrainsAreStoppedAtStart)
{
    state_->DeviceTable[2].Name = "Keller";
    state_->DeviceTable[5].Name = "Boden";
    state_->DeviceTable[9].Name = "Hof";
    // Resolves to the run folder the fixture set in TRELVO_RUN_DIR.
    const std::filesystem::path run = ThrottleRegistryFolder();
    ASSERT_FALSE(run.empty());
    const std::filesystem::path workDir = RegistryWorkDir(state_->WorkDir);
    // One of its windows still runs and ignores the polite end (busy, frozen).
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRELVI_RECORDER_HOLD"), QStringLiteral("2"));
    running.setProcessEnvironment(env);
    running.start(
        QStringLiteral(TRELVI_RECORDER), { QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("350") });
    ASSERT_TRUE(running.waitForStarted(5000));
    // Its start line shows that it runs before it is registered.
    RecorderLines(1);
    RegisteredThrottle stillRunning = OwnedRecord();
    stillRunning.OwnerPid = 0; // its Trelvo has gone
    stillRunning.Pid = static_cast<long>(running.processId());
    // The record carries the live process's real start time next to its pid.
    ASSERT_TRUE(ProcessStartTime(stillRunning.Pid, stillRunning.Started));
    stillRunning.DeviceIndex = 2;
    stillRunning.ComPort = 3;
    // Pairs of device index and COM port: device 2 on port 3, and device 9 on port 9 after a
    // switch.
    stillRunning.Driven = { { 2, 3 }, { 9, 9 } };
    stillRunning.WorkDir = workDir.string();
    ASSERT_TRUE(RegisterThrottle(run, stillRunning));
    // Another ended with it; one of the throttles it drove is not there.
    RegisteredThrottle ended = stillRunning;
    // This pid and start time belong to no running window, so only its driven ports are handled.
    ended.Pid = 0x3FFFFFF0;
    ended.Started = 1;
    ended.DeviceIndex = 5;
    ended.ComPort = 7;
    ended.Driven = { { 5, 7 }, { 4, 42 } };
    ASSERT_TRUE(RegisterThrottle(run, ended));
    // A window of another folder is none of this Trelvo's business.
    RegisteredThrottle elsewhere = ended;
    elsewhere.Pid = 0x3FFFFFF1;
    // A different work folder: the recovery must leave this record and its ports untouched.
    elsewhere.WorkDir = "/anderswo";
    ASSERT_TRUE(RegisterThrottle(run, elsewhere));

    QtSerialPort port;
    // Sends stops to every port the matching records drove, and kills the running window after the
    // grace.
    const RecoveryReport report = RecoverAbandonedThrottles(run, state_->WorkDir, TRELVI_RECORDER, port, clock_);
    EXPECT_TRUE(running.waitForFinished(5000));
    EXPECT_EQ(running.exitStatus(), QProcess::CrashExit) << "killed after the grace";
    const QString stop = LogHex(ImmediateStopRequest());
    for (const char* com : { "COM3", "COM7", "COM9" })
        EXPECT_EQ(sim_.Requests(QString::fromLatin1(com)), QStringList({ stop })) << com;
    EXPECT_EQ(report.Stopped, (std::vector<DrivenPort> { { 2, 3 }, { 5, 7 }, { 9, 9 } }));
    EXPECT_EQ(report.Unreached, (std::vector<DrivenPort> { { 4, 42 } }));
    // All three records stay until ReportRecovery has told the user.
    EXPECT_EQ(ReadThrottleRegistry(run).size(), 3u) << "the records stay until the user is told";

    // Stopped devices are named by their names; the unreached one, which has no name, appears as a
    // number.
    ReportRecovery(*state_, dialogs_, nullptr, report);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Kind, QStringLiteral("notice"));
    EXPECT_EQ(dialogs_.Shown[0].Text,
        RecoveredThrottlesText({ QStringLiteral("'Keller'"), QStringLiteral("'Boden'"), QStringLiteral("'Hof'") },
            { QStringLiteral("Nr. 4") }));
    // Removes the handled records and takes the unanswered port over as owed by this process.
    ForgetRecovered(run, report, throttles_->Watcher());
    // The stop nobody answered is this Trelvo's to try again, under its name.
    EXPECT_EQ(throttles_->Watcher().OwedPorts(), (std::vector<DrivenPort> { { 4, 42 } }));
    std::vector<RegisteredThrottle> left = ReadThrottleRegistry(run);
    // Sorting by pid gives a fixed order for the checks below.
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.Pid < b.Pid; });
    ASSERT_EQ(left.size(), 2u);
    // The record left for this process carries only the owed port 4 on 42; the record from the
    // other folder is kept as it was.
    EXPECT_EQ(left[0].OwnerPid, OwnProcessId());
    EXPECT_EQ(left[0].Driven, (std::vector<DrivenPort> { { 4, 42 } }));
    EXPECT_EQ(left[1].WorkDir, "/anderswo");
}

TEST(StopWaitWindow, LooksAsSpecified)
{
    StopWaitWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Bitte warten..."));
    // Checks the position, size, tool-window flag, missing close button and the centred label's
    // text and geometry.
    EXPECT_EQ(window.pos(), QPoint(150, 200));
    EXPECT_EQ(window.size(), QSize(200, 50));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const auto* text = window.findChild<QLabel*>(QStringLiteral("stopWaitText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Fahrzeuge werden angehalten!"));
    EXPECT_EQ(text->geometry(), QRect(10, 10, 180, 40));
    EXPECT_EQ(text->alignment(), Qt::AlignCenter);
}

} // namespace
} // namespace tvx
