// 17 Trelvi processes on 17 simulated throttles at once, started by Trelvo's
// Drive button code and ended by its Close all: every throttle is polled the
// whole time, gets its stop frame at the end, and no process is left.
#include "control_status.h"
#include "encoding.h"
#include "env_guard.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "sim_process.h"
#include "throttle_control.h"
#include "throttle_launcher.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace tvx {
namespace {

// How long all 17 run together once each has polled: 8 s in the test
// suite; TRELVO_DRILL_SECONDS=60 gives the full minute.
int RunTogetherMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TRELVO_DRILL_SECONDS", &ok);
    return (ok && seconds > 0 ? seconds : 8) * 1000;
}

// Requests and replies per port, in log order: "req XX .." / "rep XX ..".
std::map<int, QStringList> TrafficByPort(const SimProcess& sim)
{
    std::map<int, QStringList> traffic;
    for (const QString& line : sim.LogLines()) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 14 && parts[1].startsWith(QLatin1String("COM")))
            traffic[parts[1].mid(3).toInt()] << parts.mid(2).join(QLatin1Char(' '));
    }
    return traffic;
}

bool ProcessExists(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1").arg(pid)).exists();
}

TEST(ManyThrottlesDrill, SeventeenTrelviThenCloseAll)
{
    QStringList throttles;
    const char* const kinds[] = { "0:1.74", "6:1.50", "4:2.00" };
    for (int i = 0; i < DeviceCount; ++i)
        throttles << QStringLiteral("COM%1:%2:%3").arg(i + 1).arg(i).arg(QString::fromLatin1(kinds[i % 3]));
    SimProcess sim;
    ASSERT_TRUE(sim.Start(throttles));
    EnvGuard env("TRELVO_PORT_DIR", sim.PortDir().toStdString());
    env.Set("TRELVO_NO_SYSTEM_PORTS", "1");

    TrelvoState state;
    state.WorkDir = ToPath(sim.WorkDir());
    state.ThrottleWindowSlots = ThrottleWindowSlotsForWidth(1280);
    ThrottleProcesses processes(state);
    for (int i = 0; i < DeviceCount; ++i) {
        state.DeviceTable[static_cast<std::size_t>(i)].Name = "Regler " + std::to_string(i);
        state.DeviceTable[static_cast<std::size_t>(i)].ComPort = i + 1;
    }
    ASSERT_TRUE(WriteSettings(state.SettingsPath(), StoredPart(state.DeviceTable)));

    ThrottleLauncher launcher;
    launcher.SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
    ScriptedDialogs dialogs;
    for (int i = 0; i < DeviceCount; ++i)
        StartThrottleProgram(processes, dialogs, launcher, nullptr);
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    StartThrottleProgram(processes, dialogs, launcher, nullptr);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList { NoFurtherThrottleWindowText() });

    std::vector<qint64> pids;
    for (const DeviceEntry& entry : state.DeviceTable) {
        ASSERT_TRUE(entry.Program);
        pids.push_back(entry.Program->Pid());
    }

    // Every throttle polled by its own process.
    QDeadlineTimer allUp(60000);
    std::map<int, QStringList> traffic;
    for (;;) {
        traffic = TrafficByPort(sim);
        int polling = 0;
        for (int com = 1; com <= DeviceCount; ++com)
            polling += traffic[com].size() >= 10 ? 1 : 0;
        if (polling == DeviceCount || allUp.hasExpired())
            break;
        QThread::msleep(100);
    }
    for (int com = 1; com <= DeviceCount; ++com)
        ASSERT_GE(traffic[com].size(), 10) << "COM" << com << " is not polled";

    // All of them together for a while, one cable pulled and put back.
    QThread::msleep(static_cast<unsigned long>(RunTogetherMs() / 2));
    ASSERT_TRUE(sim.Control(QStringLiteral("unplug COM9")));
    QThread::msleep(300);
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM9")));
    QThread::msleep(static_cast<unsigned long>(RunTogetherMs() / 2));
    const std::map<int, QStringList> beforeClose = TrafficByPort(sim);
    for (int i = 0; i < DeviceCount; ++i) {
        const DeviceEntry& entry = state.DeviceTable[static_cast<std::size_t>(i)];
        EXPECT_TRUE(entry.Program->IsRunning()) << "Trelvi for " << i << " ended by itself";
        const int com = i + 1;
        EXPECT_GT(beforeClose.at(com).size(), traffic[com].size()) << "COM" << com << " stopped being polled";
    }

    EXPECT_EQ(CloseAllThrottles(processes), DeviceCount);
    for (const DeviceEntry& entry : state.DeviceTable)
        EXPECT_FALSE(entry.Program);
    for (qint64 pid : pids)
        EXPECT_FALSE(ProcessExists(pid)) << "Trelvi " << pid << " is still there";

    // After its Trelvi was killed, each throttle got the stop frame and
    // answered it, and nothing else came after.
    traffic = TrafficByPort(sim);
    const QString stop = QStringLiteral("req ") + LogHex(ImmediateStopRequest());
    for (int com = 1; com <= DeviceCount; ++com) {
        SCOPED_TRACE(com);
        const QStringList& lines = traffic[com];
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[lines.size() - 2], stop);
        EXPECT_TRUE(lines.last().startsWith(QLatin1String("rep 01"))) << lines.last().toStdString();
    }
}

} // namespace
} // namespace tvx
