// No train runs on without a window that controls it, tried through the real
// programs on tvxsim: a Trelvi killed while its train runs, Close all with a
// window switched to another throttle, Esc in the start window with three
// windows, and a stop pressed while the cable is pulled.
#include "control_status.h"
#include "device_link.h"
#include "drive_on_sim.h"
#include "encoding.h"
#include "env_guard.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "sim_process.h"
#include "start_window.h"
#include "text_file.h"
#include "throttle_control.h"
#include "throttle_launcher.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"
#include "x_display.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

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
        WriteIni(ToPath(sim.WorkDir()), ini);
        state.WorkDir = ToPath(sim.WorkDir());
        state.ThrottleWindowSlots = ThrottleWindowSlotsForWidth(1280);
        launcher.SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
    }

    void TearDown() override
    {
        // Whatever still runs is killed with the watcher.
        state.Throttles.reset();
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

    void Drive() { StartThrottleProgram(state, dialogs, launcher, nullptr); }

    SimProcess sim;
    EnvGuard env;
    TrelvoState state;
    ScriptedDialogs dialogs;
    ThrottleLauncher launcher;
};

const QString StopFrame = LogHex(ImmediateStopRequest());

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
    const qint64 pid = state.DeviceTable[3].Program->Pid();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Shown.empty(); }, 5000));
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
    QTest::qWait(300);
    EXPECT_EQ(sim.Requests(Port(6)).filter(StopFrame).size(), 1);
    EXPECT_EQ(sim.Requests(Port(6)).last(), StopFrame);
    EXPECT_EQ(SetPoint(6), 0);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
}

TEST_F(StopDrill, ClosedWhileTheCableIsPulledSaysTheTrainMayRunOn)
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Shown.empty(); }, 10000));
    EXPECT_FALSE(closed->IsRunning());
    EXPECT_EQ(dialogs.Shown[0].Text, ThrottleNotStoppedText(QStringLiteral("'Keller'")));
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM4")));
    EXPECT_EQ(SetPoint(4), 96);
}

TEST_F(StopDrill, CloseAllStopsTheThrottleAWindowWasSwitchedTo)
{
    if (!XDisplay::Available())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XDisplay x;
    ASSERT_TRUE(x.Start());
    Start({ { 2, "Keller", 3, 0 }, { 5, "Boden", 7, 4 }, { 9, "Hof", 9, 0 } });
    // The windows open on the X server, where xdotool can work them.
    {
        EnvGuard onX("QT_QPA_PLATFORM", "xcb");
        onX.Set("DISPLAY", x.Name().toStdString());
        Drive(); // "Keller" at 10, 350
        Drive(); // "Boden" at 220, 350
    }
    ASSERT_TRUE(WaitForRequests(3, 5));
    ASSERT_TRUE(WaitForRequests(7, 5));

    // In the first window the user picks "Hof" (row 9, seven below "Keller")
    // and drives it two steps up.
    ASSERT_TRUE(x.Xdotool({ QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("362"),
        QStringLiteral("click"), QStringLiteral("1") }));
    QTest::qWait(300);
    QStringList keys { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50") };
    for (int i = 0; i < 7; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    ASSERT_TRUE(x.Xdotool(keys));
    const auto switched = state.DeviceTable[2].Program;
    ASSERT_TRUE(QTest::qWaitFor([&] { return switched->DrivenIndex() == 9; }, 10000));
    ASSERT_TRUE(WaitForRequests(9, 3));
    ASSERT_TRUE(x.Xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
        QStringLiteral("Up"), QStringLiteral("Up") }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SetPoint(9) == 24; }, 10000));

    EXPECT_EQ(CloseAllThrottles(state), 2);
    for (int com : { 3, 7, 9 }) {
        SCOPED_TRACE(com);
        EXPECT_EQ(sim.Requests(Port(com)).last(), StopFrame);
        EXPECT_EQ(SetPoint(com), 0);
    }
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_FALSE(switched->IsRunning());
}

TEST_F(StopDrill, EscInTheStartWindowStopsThreeTrainsAndTheWindowsPollOn)
{
    Start({ { 0, "Halle", 1, 0 }, { 1, "Keller", 2, 4 }, { 2, "Hof", 3, 6 } });
    for (int com : { 1, 2, 3 })
        SetSpeed(com, 96);
    StartWindow window(state, dialogs);
    window.Launcher().SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
    window.ShowAtStartPos();
    auto* drive = window.findChild<QPushButton*>(QStringLiteral("DriveButton"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(drive, Qt::LeftButton);
    for (int com : { 1, 2, 3 })
        ASSERT_TRUE(WaitForRequests(com, 5));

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
    CloseAllThrottles(state);
}

// The drive window on the simulator, its cable pulled while the train runs.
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
        for (int i = 0; i < 5 && session->View().StatusText != "TVX bereit, Fahrtrichtung rechts"; ++i)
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

TEST_F(PulledCableStop, NewSetPointMeanwhileCancelsTheStop)
{
    Named<QSlider>("setPointSlider")->setValue(50); // lost too
    const QStringList after = AfterReplug();
    EXPECT_TRUE(after.filter(StopFrame).isEmpty());
    EXPECT_EQ(SetPoint(), 96);
    EXPECT_EQ(session->View().SetPointText, "4.5V") << "the window shows what the throttle does";
}

} // namespace
} // namespace tvx::test
