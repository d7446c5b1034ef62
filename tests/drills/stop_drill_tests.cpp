// No train runs on without a window that controls it, tried through the real
// programs on tvxsim (as a plain user when the tests run as root): Trelvo and
// its windows killed together and a new Trelvo started; a window whose
// display goes away; a frozen window, found by its silence and by Esc; a
// window switched twice, then Esc and Close all; Close all right after a
// crash warning; a Trelvi killed while its train runs; a stop and a
// set-point given while the cable is pulled.
#include "control_status.h"
#include "device_link.h"
#include "drive_on_sim.h"
#include "encoding.h"
#include "env_guard.h"
#include "program_info.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "sim_process.h"
#include "start_window.h"
#include "text_file.h"
#include "throttle_control.h"
#include "throttle_launcher.h"
#include "throttle_registry.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"
#include "x_display.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tvx::test {
namespace {

// One throttle of a drill: its index (bus address), name, port and model.
struct Throttle {
    int Index;
    const char* Name;
    int Com;
    int Model;
};

// The set-point of the throttle on COM<com> as the simulator holds it; -1
// when its state cannot be read.
int SimSetPoint(SimProcess& sim, int com)
{
    const QString file = QDir(sim.WorkDir()).filePath(QStringLiteral("dump.txt"));
    if (!sim.Control(QStringLiteral("dump COM%1 %2").arg(com).arg(file)))
        return -1;
    std::vector<std::string> lines;
    if (!ReadTextLines(ToPath(file), lines, 300) || lines.size() < 2)
        return -1;
    return std::stoi(lines[1]);
}

const QString StopFrame = LogHex(ImmediateStopRequest());

// The real Trelvo, in a process group of its own (so that it and its
// windows can be killed at once, as a lost session kills them), on a drill's
// X server, in the working folder of the simulated throttles.
class TrelvoProgram {
public:
    ~TrelvoProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Start(const QString& workDir, const XDisplay& x)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.Name());
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(workDir);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(QStringLiteral(TVX_BIN_DIR "/trelvo"), {});
        return process_.waitForStarted(5000)
            && QTest::qWaitFor([&] { return x.CountWindows(QString::fromLatin1(ProgramTitle)) == 1; }, 20000);
    }
    void KillWithItsWindows()
    {
        ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    // As the session's end does it: SIGTERM.
    bool End()
    {
        process_.terminate();
        return process_.waitForFinished(20000) && process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

class StopDrill : public ::testing::Test {
protected:
    void Start(const std::vector<Throttle>& throttles)
    {
        QStringList specs;
        std::vector<IniEntry> ini;
        for (const Throttle& t : throttles) {
            specs << QStringLiteral("COM%1:%2:%3:1.74").arg(t.Com).arg(t.Index).arg(t.Model);
            ini.emplace_back(t.Index, t.Name, t.Com);
            DeviceEntry& entry = state.DeviceTable[static_cast<std::size_t>(t.Index)];
            entry.Name = t.Name;
            entry.ComPort = t.Com;
        }
        ASSERT_TRUE(sim.Start(specs));
        env.Set("TRELVO_PORT_DIR", sim.PortDir().toStdString());
        env.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        // The drill's own record of started windows, shared with the real Trelvo.
        env.Set("TRELVO_RUN_DIR", QDir(sim.WorkDir()).filePath(QStringLiteral("run")).toStdString());
        WriteIni(ToPath(sim.WorkDir()), ini);
        state.WorkDir = ToPath(sim.WorkDir());
        state.ThrottleWindowSlots = ThrottleWindowSlotsForWidth(1280);
        launcher.SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
    }

    void TearDown() override
    {
        // Whatever still runs is killed with the watcher.
        processes.End();
        env.Restore();
    }

    static QString Port(int com) { return QStringLiteral("COM%1").arg(com); }

    // The train runs before any window drives it, as the user left it.
    void SetSpeed(int com, int setPoint)
    {
        QtSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        link.SetPortNumber(com);
        ASSERT_TRUE(link.OpenDevicePort());
        ASSERT_EQ(link.Exchange(SetSpeedRequest(setPoint)).Result, LinkResult::Ok);
        link.Close();
    }

    int SetPoint(int com) { return SimSetPoint(sim, com); }

    // Waits (bounded, with the event loop running) until the port has seen
    // count requests.
    bool WaitForRequests(int com, int count)
    {
        return QTest::qWaitFor([&] { return sim.Requests(Port(com)).size() >= count; }, 15000);
    }
    bool WaitForSetPoint(int com, int setPoint)
    {
        return QTest::qWaitFor([&] { return SetPoint(com) == setPoint; }, 15000);
    }
    bool WaitForMessages(std::size_t count)
    {
        return QTest::qWaitFor([&] { return dialogs.Shown.size() >= count; }, 15000);
    }
    // Until Trelvo has dealt with the end of the window: its record is gone
    // once no stop is owed for it any more (any stop of Trelvo's is out by
    // then), and what Trelvo had to say about it has reached the window
    // thread.
    bool WaitUntilEndDealtWith(long pid)
    {
        const bool done = QTest::qWaitFor(
            [&] {
                const std::vector<RegisteredThrottle> records = ReadThrottleRegistry(ThrottleRegistryFolder());
                return std::none_of(
                    records.begin(), records.end(), [pid](const RegisteredThrottle& r) { return r.Pid == pid; });
            },
            15000);
        QCoreApplication::sendPostedEvents();
        return done;
    }

    // Throttles "Halle", "Keller" and "Hof" on COM1 to COM3, their trains
    // running at 96 before any window drives them.
    void StartThreeTrains()
    {
        Start({ { 0, "Halle", 1, 0 }, { 1, "Keller", 2, 4 }, { 2, "Hof", 3, 6 } });
        for (int com : { 1, 2, 3 })
            SetSpeed(com, 96);
    }

    // Three trains running at 96, a real Trelvo on x, and "Fahren" pressed
    // three times: the start window sits at 50, 50 without a window manager,
    // its Drive button at 200, 10 within.
    void StartThreeWindows(TrelvoProgram& trelvo, const XDisplay& x)
    {
        ASSERT_NO_FATAL_FAILURE(StartThreeTrains());
        ASSERT_TRUE(trelvo.Start(sim.WorkDir(), x));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(x.Xdotool({ QStringLiteral("mousemove"), QStringLiteral("292"), QStringLiteral("72"),
                QStringLiteral("click"), QStringLiteral("1") }));
            ASSERT_TRUE(WaitForRequests(i + 1, 3)) << "window " << i;
        }
    }

    // "Fahren" three times in an offscreen start window, until each of the
    // three windows polls its throttle.
    void DriveThreeFrom(StartWindow& window)
    {
        window.Launcher().SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
        window.ShowAtStartPos();
        auto* drive = window.findChild<QPushButton*>(QStringLiteral("driveButton"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(drive, Qt::LeftButton);
        for (int com : { 1, 2, 3 })
            ASSERT_TRUE(WaitForRequests(com, 5));
    }

    void Drive() { StartThrottleProgram(processes, dialogs, launcher, nullptr); }
    // Opens the next window on the X server, where xdotool can work it.
    void DriveOn(const XDisplay& x)
    {
        EnvGuard onX("QT_QPA_PLATFORM", "xcb");
        onX.Set("DISPLAY", x.Name().toStdString());
        Drive();
    }

    SimProcess sim;
    EnvGuard env;
    TrelvoState state;
    ThrottleProcesses processes { state };
    ScriptedDialogs dialogs;
    ThrottleLauncher launcher;
};

TEST_F(StopDrill, TrelvoAndItsWindowsKilledTogetherHaveTheirTrainsStoppedByTheNextTrelvo)
{
    if (!XDisplay::Available())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay x;
    ASSERT_TRUE(x.Start());
    {
        TrelvoProgram trelvo;
        ASSERT_NO_FATAL_FAILURE(StartThreeWindows(trelvo, x));
        const std::vector<RegisteredThrottle> recorded = ReadThrottleRegistry(ThrottleRegistryFolder());
        ASSERT_EQ(recorded.size(), 3u);
        // Everything at once, as a killed session or a kill -9 of the group.
        trelvo.KillWithItsWindows();
        for (const RegisteredThrottle& t : recorded)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSameProcess(t.Pid, t.Started, {}); }, 10000));
    }
    for (int com : { 1, 2, 3 })
        EXPECT_EQ(SetPoint(com), 96) << "nothing stopped COM" << com;

    TrelvoProgram next;
    ASSERT_TRUE(next.Start(sim.WorkDir(), x));
    for (int com : { 1, 2, 3 }) {
        SCOPED_TRACE(com);
        EXPECT_TRUE(WaitForSetPoint(com, 0));
        EXPECT_EQ(sim.Requests(Port(com)).last(), StopFrame);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.CountWindows(QStringLiteral("Warnung")) == 1; }, 10000))
        << "one message names the throttles";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadThrottleRegistry(ThrottleRegistryFolder()).empty(); }, 10000));
    EXPECT_TRUE(next.End()) << "SIGTERM closes Trelvo as its close box does";
}

TEST_F(StopDrill, AWindowWhoseDisplayGoesAwayStopsItsTrain)
{
    if (!XDisplay::Available())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay x;
    ASSERT_TRUE(x.Start());
    Start({ { 3, "Keller", 4, 0 } });
    SetSpeed(4, 96);
    state.NextDevice = 3;
    DriveOn(x);
    ASSERT_TRUE(WaitForRequests(4, 6));
    const auto window = state.DeviceTable[3].Program;
    x.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsRunning(); }, 10000));
    EXPECT_EQ(sim.Requests(Port(4)).last(), StopFrame);
    EXPECT_EQ(SetPoint(4), 0);
    ASSERT_TRUE(WaitUntilEndDealtWith(window->Pid()));
    EXPECT_TRUE(dialogs.Shown.empty()) << "it stopped its train itself and said so";
}

TEST_F(StopDrill, AFrozenWindowsTrainIsStoppedWhenItFallsSilent)
{
    Start({ { 0, "Halle", 1, 0 }, { 1, "Keller", 2, 4 } });
    SetSpeed(1, 96);
    SetSpeed(2, 96);
    Drive();
    Drive();
    ASSERT_TRUE(WaitForRequests(1, 6));
    ASSERT_TRUE(WaitForRequests(2, 6));
    const auto frozen = state.DeviceTable[0].Program;
    ::kill(static_cast<pid_t>(frozen->Pid()), SIGSTOP);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(dialogs.Shown[0].Text, ThrottleFrozenText(QStringLiteral("'Halle'"), true));
    EXPECT_EQ(SetPoint(1), 0);
    EXPECT_EQ(sim.Requests(Port(1)).last(), StopFrame);
    EXPECT_FALSE(frozen->IsRunning());
    EXPECT_EQ(SetPoint(2), 96) << "the healthy window goes on";
    EXPECT_TRUE(state.DeviceTable[1].Program->IsRunning());
}

TEST_F(StopDrill, EscStopsTheTrainOfAFrozenWindowAmongOthers)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeTrains());
    StartWindow window(state, dialogs);
    ASSERT_NO_FATAL_FAILURE(DriveThreeFrom(window));
    const auto frozen = state.DeviceTable[1].Program;
    ::kill(static_cast<pid_t>(frozen->Pid()), SIGSTOP);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    for (int com : { 1, 2, 3 }) {
        SCOPED_TRACE(com);
        EXPECT_TRUE(WaitForSetPoint(com, 0));
    }
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(dialogs.Shown[0].Text, ThrottleFrozenText(QStringLiteral("'Keller'"), true));
    EXPECT_FALSE(frozen->IsRunning());
    EXPECT_TRUE(state.DeviceTable[0].Program->IsRunning());
    EXPECT_TRUE(state.DeviceTable[2].Program->IsRunning());
    CloseAllThrottles(window.Throttles());
}

TEST_F(StopDrill, AWindowSwitchedTwiceLeavesNoTrainRunningAfterEscOrCloseAll)
{
    if (!XDisplay::Available())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay x;
    ASSERT_TRUE(x.Start());
    Start({ { 2, "Keller", 3, 0 }, { 5, "Boden", 7, 4 }, { 9, "Hof", 9, 0 }, { 12, "Halle", 12, 0 } });
    SetSpeed(3, 96);
    SetSpeed(7, 96);
    DriveOn(x); // "Keller" at 10, 350
    DriveOn(x); // "Boden" at 220, 350
    ASSERT_TRUE(WaitForRequests(3, 5));
    ASSERT_TRUE(WaitForRequests(7, 5));
    const auto switched = state.DeviceTable[2].Program;

    // In the first window the user picks another throttle, down rows from
    // the one shown, and drives it two steps up.
    const auto switchAndDrive = [&](int rowsDown, int index, int com) {
        const int shown = x.CountWindowsOf(switched->Pid());
        ASSERT_TRUE(x.Xdotool({ QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("362"),
            QStringLiteral("click"), QStringLiteral("1") }));
        // The keys go to the drop-down list once it is open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return x.CountWindowsOf(switched->Pid()) > shown; }, 10000));
        QStringList keys { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50") };
        for (int i = 0; i < rowsDown; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        ASSERT_TRUE(x.Xdotool(keys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return switched->DrivenIndex() == index; }, 10000));
        ASSERT_TRUE(WaitForRequests(com, 3));
        ASSERT_TRUE(x.Xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
            QStringLiteral("Up"), QStringLiteral("Up") }));
        ASSERT_TRUE(WaitForSetPoint(com, 24));
    };
    switchAndDrive(7, 9, 9); // "Hof"
    switchAndDrive(3, 12, 12); // "Halle"
    ASSERT_EQ(SetPoint(3), 96) << "left behind running, as a switch leaves it";
    ASSERT_EQ(SetPoint(9), 24) << "left behind running, as a switch leaves it";

    // Esc: the windows stop what they drive, Trelvo what they left behind.
    EXPECT_EQ(StopAllTrains(processes), 2);
    for (int com : { 3, 7, 9, 12 }) {
        SCOPED_TRACE(com);
        EXPECT_TRUE(WaitForSetPoint(com, 0));
    }
    EXPECT_TRUE(switched->IsRunning());

    // Running again (the ones left behind from outside), then Close all.
    SetSpeed(3, 96);
    SetSpeed(9, 96);
    ASSERT_TRUE(x.Xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
        QStringLiteral("Up"), QStringLiteral("Up") }));
    ASSERT_TRUE(WaitForSetPoint(12, 24));
    EXPECT_EQ(CloseAllThrottles(processes), 2);
    for (int com : { 3, 7, 9, 12 }) {
        SCOPED_TRACE(com);
        EXPECT_EQ(SetPoint(com), 0);
        EXPECT_EQ(sim.Requests(Port(com)).last(), StopFrame);
    }
    EXPECT_FALSE(switched->IsRunning());
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(StopDrill, CloseAllRightAfterACrashWarningStopsEveryTrain)
{
    if (!XDisplay::Available())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay x;
    ASSERT_TRUE(x.Start());
    TrelvoProgram trelvo;
    ASSERT_NO_FATAL_FAILURE(StartThreeWindows(trelvo, x));
    const std::vector<RegisteredThrottle> recorded = ReadThrottleRegistry(ThrottleRegistryFolder());
    const auto keller = std::find_if(
        recorded.begin(), recorded.end(), [](const RegisteredThrottle& t) { return t.DeviceIndex == 1; });
    ASSERT_NE(keller, recorded.end());
    ::kill(static_cast<pid_t>(keller->Pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.CountWindows(QStringLiteral("Warnung")) == 1; }, 10000));

    // Straight away, with the warning up, a click on "Alle
    // Bildschirm-Fahrregler schließen" (at 259, 156 in the start window).
    ASSERT_TRUE(x.Xdotool({ QStringLiteral("mousemove"), QStringLiteral("321"), QStringLiteral("218"),
        QStringLiteral("click"), QStringLiteral("1") }));
    for (int com : { 1, 2, 3 }) {
        SCOPED_TRACE(com);
        EXPECT_TRUE(WaitForSetPoint(com, 0));
        EXPECT_EQ(sim.Requests(Port(com)).last(), StopFrame);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadThrottleRegistry(ThrottleRegistryFolder()).empty(); }, 10000))
        << "every window has ended";
    EXPECT_TRUE(trelvo.End());
}

TEST_F(StopDrill, KilledTrelviHasItsTrainStoppedAndIsReportedAClosedOneIsNot)
{
    Start({ { 3, "Keller", 4, 0 }, { 5, "Boden", 6, 4 } });
    SetSpeed(4, 96);
    SetSpeed(6, 96);
    state.NextDevice = 3;
    Drive();
    Drive();
    ASSERT_TRUE(WaitForRequests(4, 6));
    ASSERT_TRUE(WaitForRequests(6, 6));
    EXPECT_EQ(SetPoint(4), 96) << "polling leaves the train running";

    // Killed: nothing of its own reaches the throttle; Trelvo stops it.
    ASSERT_EQ(::kill(static_cast<pid_t>(state.DeviceTable[3].Program->Pid()), SIGKILL), 0);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(sim.Requests(Port(4)).last(), StopFrame);
    EXPECT_EQ(SetPoint(4), 0);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("notice"));
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[0].Text, ThrottleEndedText(QStringLiteral("'Keller'"), true));
    EXPECT_TRUE(state.DeviceTable[3].Program) << "the handle stays until Close all";

    // Closed as by its close box: it stops its own train, Trelvo says and sends nothing.
    const auto closed = state.DeviceTable[5].Program;
    ::kill(static_cast<pid_t>(closed->Pid()), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed->IsRunning(); }, 10000));
    ASSERT_TRUE(WaitUntilEndDealtWith(closed->Pid()));
    EXPECT_EQ(sim.Requests(Port(6)).filter(StopFrame).size(), 1);
    EXPECT_EQ(sim.Requests(Port(6)).last(), StopFrame);
    EXPECT_EQ(SetPoint(6), 0);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
}

TEST_F(StopDrill, AStopNobodyCouldDeliverDuringAnOutageIsSentWhenTheThrottleIsBack)
{
    Start({ { 3, "Keller", 4, 0 } });
    SetSpeed(4, 96);
    state.NextDevice = 3;
    Drive();
    ASSERT_TRUE(WaitForRequests(4, 6));
    ASSERT_TRUE(sim.Control(QStringLiteral("unplug COM4")));
    const auto closed = state.DeviceTable[3].Program;
    ::kill(static_cast<pid_t>(closed->Pid()), SIGTERM);
    // Neither the window's stop nor Trelvo's reaches the throttle.
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_FALSE(closed->IsRunning());
    EXPECT_EQ(dialogs.Shown[0].Text, ThrottleNotStoppedText(QStringLiteral("'Keller'")));
    // Plugged in again, it gets Trelvo's stop after all.
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM4")));
    EXPECT_TRUE(WaitForSetPoint(4, 0));
    EXPECT_EQ(sim.Requests(Port(4)).last(), StopFrame);
}

TEST_F(StopDrill, EscInTheStartWindowStopsThreeTrainsAndTheWindowsPollOn)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeTrains());
    StartWindow window(state, dialogs);
    ASSERT_NO_FATAL_FAILURE(DriveThreeFrom(window));

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    for (int com : { 1, 2, 3 }) {
        SCOPED_TRACE(com);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.Requests(Port(com)).contains(StopFrame); }, 5000));
        const int stopAt = static_cast<int>(sim.Requests(Port(com)).indexOf(StopFrame));
        EXPECT_EQ(SetPoint(com), 0);
        // The window stays and polls on.
        ASSERT_TRUE(WaitForRequests(com, stopAt + 6));
        EXPECT_EQ(sim.Requests(Port(com)).filter(StopFrame).size(), 1);
    }
    for (int index : { 0, 1, 2 })
        EXPECT_TRUE(state.DeviceTable[static_cast<std::size_t>(index)].Program->IsRunning());
    EXPECT_TRUE(dialogs.Shown.empty());
    CloseAllThrottles(window.Throttles());
}

// The drive window on the simulator, its cable pulled while the train runs
// at 96 and the stop pressed meanwhile.
class PulledCableStop : public DriveOnSimTest {
protected:
    void SetUp() override
    {
        Start({ QStringLiteral("COM1:0:0:1.74") }, {}, { { 0, "Anlage", 1 } }, 0);
        window->PollNow();
        Named<QSlider>("setPointSlider")->setValue(96);
        window->PollNow();
        ASSERT_EQ(session->View().SetPointText, "4.5V");
        ASSERT_TRUE(sim.Control(QStringLiteral("unplug COM1")));
        QTest::mouseClick(Named<QPushButton>("stopButton"), Qt::LeftButton);
        window->PollNow();
        EXPECT_EQ(session->View().StatusText, "Schnittstellen-Fehler!");
    }
    // Plugged in again: polls until the throttle answers, then once more.
    QStringList AfterReplug()
    {
        const int before = static_cast<int>(sim.Requests(QStringLiteral("COM1")).size());
        EXPECT_TRUE(sim.Control(QStringLiteral("replug COM1")));
        for (int i = 0; i < 5 && session->View().StatusText.rfind("TVX bereit", 0) != 0; ++i)
            window->PollNow();
        window->PollNow();
        return sim.Requests(QStringLiteral("COM1")).mid(before);
    }
    int SetPoint() { return SimSetPoint(sim, 1); }
};

TEST_F(PulledCableStop, StopReachesTheThrottleWhenItAnswersAgain)
{
    EXPECT_EQ(SetPoint(), 96) << "the stop never reached it";
    const QStringList after = AfterReplug();
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after[0], LogHex(StatusQueryRequest()));
    EXPECT_EQ(after[1], StopFrame);
    EXPECT_EQ(after.filter(StopFrame).size(), 1);
    EXPECT_EQ(SetPoint(), 0);
}

TEST_F(PulledCableStop, ASetPointGivenAfterTheStopReachesTheThrottleInstead)
{
    // Up after the stop: the display was reset, so 0 + 12.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Up);
    const QStringList after = AfterReplug();
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after[1], LogHex(SetSpeedRequest(12)));
    EXPECT_TRUE(after.filter(StopFrame).isEmpty());
    EXPECT_EQ(SetPoint(), 12) << "neither the 96 it ran at nor the stop given before";
    EXPECT_EQ(session->View().SetPointText, "0.6V") << "the window shows what was asked";
}

} // namespace
} // namespace tvx::test
