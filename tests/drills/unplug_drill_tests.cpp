// Cables pulled and plugged in again while the programs work: during a
// Download and an Upload in the management window, during Trelvi's names
// load, and under a running Trelvi process. Each time the right message or
// status, the table as the failed transfer leaves it, no crash, and the next
// attempt after the replug works without anything else being done.
#include "assets.h"
#include "char_tables.h"
#include "control_status.h"
#include "drive_on_sim.h"
#include "drive_window.h"
#include "encoding.h"
#include "management_fixture.h"
#include "messages.h"
#include "qt_serial_port.h"
#include "settings.h"
#include "sim_process.h"
#include "test_dir.h"
#include "text_file.h"
#include "transfer_window.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <sstream>

namespace tvx::test {
namespace {

class TransferUnplugDrill : public ManagementOnSimTest {
protected:
    void SetUp() override
    {
        ManagementOnSimTest::SetUp();
        ASSERT_TRUE(StartSim({ QStringLiteral("COM3:5:0:1.74") }));
        for (int n = 1; n <= RecordCount; ++n) {
            ASSERT_TRUE(sim.Control(QStringLiteral("set COM3 record %1 Zug %1").arg(n)));
        }
        OpenWindow();
        NameRecords();
    }
    bool NamesFileExists() const { return std::filesystem::exists(work / "TFZnames5.tnf"); }
};

TEST_F(TransferUnplugDrill, DownloadUnpluggedAtRecord100ThenReplugged)
{
    // The cable goes at the 100th name request: no reply, the port is gone.
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:unplug@4:100")));
    Press("downloadButton");
    ASSERT_EQ(dialogs.MessageTexts(), QStringList { TransferAbortedText() });
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
    EXPECT_TRUE(window->isEnabled());
    auto* progress = window->findChild<TransferProgressWindow*>();
    EXPECT_TRUE(progress == nullptr || !progress->isVisible());
    for (int n : { 1, 50, 99 })
        EXPECT_EQ(Rec(n).Name, "Zug " + std::to_string(n) + (n < 10 ? "   " : n < 100 ? "  " : " ")) << n;
    EXPECT_EQ(Rec(99).Text, "");
    EXPECT_EQ(Rec(100).Name, "Lok100") << "the name that never came leaves its record as it was";
    EXPECT_EQ(Rec(255).Name, "Lok255");
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(Cell(99, 1), QStringLiteral("Zug 99  "));
    EXPECT_FALSE(NamesFileExists());
    // Nothing reached the throttle after the pull, not even the closing frame.
    EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM3"), "04").size(), 100);

    // Plugged in again: the next Download opens the new port and completes.
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM3")));
    dialogs.Clear();
    dialogs.Answers.push_back(Answer::No); // the save prompt: discard
    Press("downloadButton");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList { SavePromptText }) << "and no error";
    EXPECT_EQ(Rec(100).Name, "Zug 100 ");
    EXPECT_EQ(Rec(255).Name, "Zug 255 ");
    EXPECT_TRUE(NamesFileExists());
    EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).last(), LogHex(SelectVehicleRequest(1)));
}

TEST_F(TransferUnplugDrill, UploadReplugHalfWayThenAgain)
{
    // Pulled and plugged straight in again at the 50th data record: the open
    // handle belongs to the vanished device, so the transfer stops there.
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:replug@3:50")));
    EXPECT_GE(PressUpload(), 0);
    ASSERT_EQ(dialogs.MessageTexts(), QStringList { TransferAbortedText() });
    EXPECT_FALSE(window->Changed()) << "an upload never changes the table";
    EXPECT_EQ(Rec(60).Name, "Lok60");
    EXPECT_FALSE(NamesFileExists());
    const QString dump = QDir(sim.WorkDir()).filePath(QStringLiteral("dump.txt"));
    ASSERT_TRUE(sim.Control(QStringLiteral("dump COM3 ") + dump));
    std::string text;
    ASSERT_TRUE(ReadFileBytes(ToPath(dump), text));
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 259u);
    // Names 1 to 50 arrived before the pull, the rest is as it was.
    const auto firstCode = [&](int n) { return lines.at(static_cast<std::size_t>(3 + n)).substr(0, 2); };
    const std::string codeL = std::to_string(EncodeVehicleName("L", state->Tables)[0]);
    const std::string codeZ = std::to_string(EncodeVehicleName("Z", state->Tables)[0]);
    EXPECT_EQ(firstCode(49), codeL);
    EXPECT_EQ(firstCode(50), codeL);
    EXPECT_EQ(firstCode(51), codeZ);

    dialogs.Clear();
    EXPECT_GE(PressUpload(), 0);
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(NamesFileExists());
    EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM3"), "02").size(), 50 + 255);
}

// Trelvi's drive window on the simulator.
class TrelviUnplugDrill : public DriveOnSimTest {
protected:
    void Start(const QStringList& throttles) { DriveOnSimTest::Start(throttles, {}, { { 0, "Anlage", 1 } }, 0); }
};

TEST_F(TrelviUnplugDrill, NamesLoadUnpluggedThenReplugged)
{
    Start({ QStringLiteral("COM1:0:0:1.74") });
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 5 V200")));
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 200 E 94")));
    window->PollNow();
    ASSERT_EQ(session->View().StatusText, "TVX bereit, Fahrtrichtung rechts");

    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM1:unplug@4:100")));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("namesButton")), Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
    EXPECT_EQ(dialogs.Shown[0].Text, TransferAbortedText());
    EXPECT_TRUE(window->isEnabled());
    auto* vehicles = window->findChild<QComboBox*>(QStringLiteral("vehicleSelector"));
    EXPECT_EQ(vehicles->itemText(4), QStringLiteral("--------")) << "the selector keeps the old names";
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session->NamesFile(), lines, RecordCount));
    EXPECT_EQ(lines.at(4), "--------") << "the names file is not written";

    // Unplugged: every poll shows the interface error.
    window->PollNow();
    EXPECT_EQ(session->View().StatusText, "Schnittstellen-Fehler!");
    window->PollNow();
    EXPECT_EQ(session->View().StatusText, "Schnittstellen-Fehler!");

    // Plugged in again: a poll or two later the throttle is back.
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM1")));
    for (int i = 0; i < 3 && session->View().StatusText != "TVX bereit, Fahrtrichtung rechts"; ++i)
        window->PollNow();
    EXPECT_EQ(session->View().StatusText, "TVX bereit, Fahrtrichtung rechts");

    dialogs.Clear();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("namesButton")), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(vehicles->itemText(4), QStringLiteral("V200    "));
    EXPECT_EQ(vehicles->itemText(199), QStringLiteral("E 94    "));
    ASSERT_TRUE(ReadTextLines(session->NamesFile(), lines, RecordCount));
    EXPECT_EQ(lines.at(199), "E 94    ");
}

// The real Trelvi process under a pulled cable.
TEST(TrelviProcessUnplugDrill, KeepsRunningAndTalksAgainAfterTheReplug)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({ QStringLiteral("COM4:3:6:1.50") }));
    WriteIni(ToPath(sim.WorkDir()), { { 3, "Keller", 4 } });
    QProcess trelvi;
    ASSERT_TRUE(StartTrelviProcess(trelvi, sim, { QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("20") }));
    const auto waitForRequests = [&](int count) {
        QDeadlineTimer deadline(15000);
        while (sim.Requests(QStringLiteral("COM4")).size() < count && !deadline.hasExpired()
            && trelvi.state() == QProcess::Running)
            QThread::msleep(20);
        return sim.Requests(QStringLiteral("COM4")).size() >= count;
    };
    ASSERT_TRUE(waitForRequests(5));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(sim.Control(QStringLiteral("unplug COM4")));
        QThread::msleep(300); // the cable stays out for several polls: an outage to live through, no event to await
        EXPECT_EQ(trelvi.state(), QProcess::Running);
        const int before = static_cast<int>(sim.Requests(QStringLiteral("COM4")).size());
        ASSERT_TRUE(sim.Control(QStringLiteral("replug COM4")));
        // The process reopens the new port by itself and polls on.
        ASSERT_TRUE(waitForRequests(before + 5)) << "no polls after the replug";
        EXPECT_EQ(trelvi.state(), QProcess::Running);
    }
    for (const QString& r : sim.Requests(QStringLiteral("COM4")))
        EXPECT_EQ(r, LogHex(StatusQueryRequest()));

    trelvi.terminate();
    ASSERT_TRUE(trelvi.waitForFinished(10000));
    EXPECT_EQ(trelvi.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(trelvi.exitCode(), 0);
    EXPECT_EQ(sim.Requests(QStringLiteral("COM4")).last(), LogHex(ImmediateStopRequest()));
}

} // namespace
} // namespace tvx::test
