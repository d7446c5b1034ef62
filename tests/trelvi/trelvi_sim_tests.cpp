// Trelvi against tvxsim, read back from the simulator's log: the program as
// a process (start-up, the stop frame when it is told to end), and the drive
// window on real pseudo-terminals (switching, names load, editing).
#include "assets.h"
#include "char_tables.h"
#include "control_status.h"
#include "drive_on_sim.h"
#include "drive_window.h"
#include "encoding.h"
#include "qt_serial_port.h"
#include "record_commands.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "sim_process.h"
#include "text_file.h"
#include "ui_test_helpers.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::ByName;
using test::WhileEditorOpen;
using test::WriteIni;

// Runs the program as its own process against a simulator. TearDown kills it only when a test left
// it running, so a failed assertion does not leave a process behind for the next test.
class TrelviProcessTest : public ::testing::Test {
protected:
    SimProcess sim;
    QProcess trelvi;

    // ASSERT_TRUE can only stand in a function that returns void, which is why this helper returns
    // nothing.
    void StartTrelvi(const QStringList& args) { ASSERT_TRUE(test::StartTrelviProcess(trelvi, sim, args)); }
    // Waits (bounded) until the port has seen count requests.
    bool WaitForRequests(const QString& port, int count)
    {
        // Checks every 20 ms for at most 10 s. The count is compared once more after the loop, so
        // requests that arrive as the deadline runs out still pass.
        QDeadlineTimer deadline(10000);
        while (sim.Requests(port).size() < count && !deadline.hasExpired())
            QThread::msleep(20);
        return sim.Requests(port).size() >= count;
    }
    void TearDown() override
    {
        if (trelvi.state() != QProcess::NotRunning) {
            trelvi.kill();
            trelvi.waitForFinished(3000);
        }
    }
};

TEST_F(TrelviProcessTest, PollsAndStopsTheTrainBeforeItsPortCloses)
{
    ASSERT_TRUE(sim.Start({ QStringLiteral("COM4:3:0:1.74") }));
    WriteIni(ToPath(sim.WorkDir()), { { 3, "Keller", 4 } });
    StartTrelvi({ QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("20") });
    // Five requests are enough to show repeated polling. The loop then checks that every request
    // seen so far, not only the first five, is a status query.
    ASSERT_TRUE(WaitForRequests(QStringLiteral("COM4"), 5));
    for (const QString& r : sim.Requests(QStringLiteral("COM4")))
        EXPECT_EQ(r, LogHex(StatusQueryRequest()));

    // No names file: one with 255 "--------" exists after start-up.
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(ToPath(sim.WorkDir()) / "TFZnames3.tnf", lines, 1000));
    EXPECT_EQ(lines, std::vector<std::string>(255, "--------"));

    trelvi.terminate(); // as the session's end or kill do
    ASSERT_TRUE(trelvi.waitForFinished(10000));
    // terminate asks the process to end rather than killing it. A normal exit with code 0 shows
    // that the program handled the request.
    EXPECT_EQ(trelvi.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(trelvi.exitCode(), 0);

    // The stop frame is the last request, and it was answered: the port was
    // still open when it went out.
    const QStringList log = sim.LogLines();
    // At least two lines are needed: the stop request, and the reply logged after it.
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[log.size() - 2].endsWith(QStringLiteral("COM4 req ") + LogHex(ImmediateStopRequest())))
        << log[log.size() - 2].toStdString();
    EXPECT_TRUE(log.last().contains(QStringLiteral("COM4 rep 01")));
}

// The drive window on the simulator's ports.
using TrelviOnSimTest = test::DriveOnSimTest;

TEST_F(TrelviOnSimTest, SwitchingMovesToTheOtherThrottlesPort)
{
    // Device 3 (Keller) is on COM1 and device 5 (Boden) on COM2. The window opens on device 3, as
    // its title shows.
    Start({ QStringLiteral("COM1:3:0:1.74"), QStringLiteral("COM2:5:4:1.50") }, {},
        { { 3, "Keller", 1 }, { 5, "Boden", 2 } }, 3);
    window->PollNow();
    EXPECT_EQ(session->View().StatusText, "TVX bereit, Fahrtrichtung rechts");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keller"));

    // The signal is emitted directly, as a pick in the list would fire it, so no mouse work on the
    // popup is needed.
    emit Named<QComboBox>("throttleSelector")->activated(5);
    window->PollNow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Boden"));
    EXPECT_EQ(session->View().StatusText, "TVX bereit, Fahrtrichtung rechts");
    EXPECT_EQ(session->View().ModelLabel, "TVX5100 14V  V1.50");
    // Comparing the whole list also proves that no other frame went to COM2 before the poll.
    EXPECT_EQ(sim.Requests(QStringLiteral("COM2")), QStringList { LogHex(StatusQueryRequest()) });
    EXPECT_TRUE(std::filesystem::exists(ToPath(sim.WorkDir()) / "TFZnames5.tnf"));

    // Back to a throttle whose port another program holds: interface error.
    QtSerialPort other;
    // The port stays held as long as this object lives, which is until the test ends, so the next
    // poll cannot open it.
    ASSERT_TRUE(other.Open("COM1"));
    emit Named<QComboBox>("throttleSelector")->activated(3);
    window->PollNow();
    EXPECT_EQ(session->View().StatusText, "Schnittstellen-Fehler!");
}

TEST_F(TrelviOnSimTest, NamesLoadFailingAtVehicle100)
{
    // The fault option makes the simulator fail the names load. Records 5 and 100 are given names
    // so the test can tell which arrived before the failure.
    Start({ QStringLiteral("COM1:0:0:1.74") }, { QStringLiteral("--fault"), QStringLiteral("COM1:silent@4:100") },
        { { 0, "Anlage", 1 } }, 0);
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 5 V200")));
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 100 BR 218")));
    window->PollNow();
    QTest::mouseClick(Named<QPushButton>("namesButton"), Qt::LeftButton);

    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
    // Exactly 100 requests with code 04 went out, so the load stopped at vehicle 100 and not
    // earlier.
    EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM1"), "04").size(), 100);
    EXPECT_EQ(sim.Requests(QStringLiteral("COM1")).last(), LogHex(SelectVehicleRequest(1)));
    // Names are padded with blanks to eight characters: V200 has four characters, so four blanks
    // follow.
    EXPECT_EQ(session->Records()[5].Name, "V200    ");
    EXPECT_EQ(session->Records()[100].Name, "--------"); // not received
    EXPECT_EQ(Named<QComboBox>("vehicleSelector")->itemText(4), QStringLiteral("--------"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session->NamesFile(), lines, 1000));
    EXPECT_EQ(lines[4], "--------");
}

// One firmware case: the simulator's throttle argument, and the value expected at byte 8 of the
// written data request.
struct EditCase {
    const char* Throttle;
    int TbesByte;
};

class TrelviEditTest : public TrelviOnSimTest, public ::testing::WithParamInterface<EditCase> { };

TEST_P(TrelviEditTest, TakenOverValuesGoOutCapped)
{
    Start({ QString::fromLatin1(GetParam().Throttle) }, {}, { { 0, "Anlage", 1 } }, 0);
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 1 Lok")));
    window->PollNow();
    const bool closed = WhileEditorOpen(
        [&](VehicleEditor& e) {
            ByName<QLineEdit>(&e, "umaxField")->setText(QStringLiteral("16"));
            ByName<QLineEdit>(&e, "tbesField")->setText(QStringLiteral("200"));
            QTest::mouseClick(ByName<QPushButton>(&e, "takeOverButton"), Qt::LeftButton);
        },
        [&] { QTest::mouseClick(Named<QPushButton>("editButton"), Qt::LeftButton); });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(dialogs.Shown.empty());
    const QStringList data = sim.RequestsWithCode(QStringLiteral("COM1"), "03");
    ASSERT_EQ(data.size(), 1);
    // The logged request is hex bytes separated by blanks, so list positions are byte positions.
    const QStringList bytes = data[0].split(QLatin1Char(' '));
    EXPECT_EQ(bytes[3], QStringLiteral("78")); // Umax 16 V on the 12 V model: 120
    // Read as hex, Tbes 200 goes out as 200 on firmware 1.74 but is held to 90 on 1.50.
    EXPECT_EQ(bytes[8].toInt(nullptr, 16), GetParam().TbesByte);
    EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM1"), "02").size(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session->NamesFile(), lines, 1000));
    // The record's name Lok reaches the names file padded to eight characters.
    EXPECT_EQ(lines[0], "Lok     ");
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, TrelviEditTest, ::testing::Values(EditCase { "COM1:0:0:1.50", 90 }, EditCase { "COM1:0:0:1.74", 200 }));

TEST_F(TrelviOnSimTest, CancelledEditWritesNothingToTheThrottle)
{
    Start({ QStringLiteral("COM1:0:0:1.74") }, {}, { { 0, "Anlage", 1 } }, 0);
    ASSERT_TRUE(sim.Control(QStringLiteral("set COM1 record 1 Lok")));
    window->PollNow();
    // The editor is left through Cancel after Umax is changed to 5. The single 05 request is the
    // only one expected, and no 02 or 03 write follows.
    WhileEditorOpen(
        [&](VehicleEditor& e) {
            ByName<QLineEdit>(&e, "umaxField")->setText(QStringLiteral("5"));
            QTest::mouseClick(ByName<QPushButton>(&e, "cancelButton"), Qt::LeftButton);
        },
        [&] { QTest::mouseClick(Named<QPushButton>("editButton"), Qt::LeftButton); });
    EXPECT_TRUE(sim.RequestsWithCode(QStringLiteral("COM1"), "02").isEmpty());
    EXPECT_TRUE(sim.RequestsWithCode(QStringLiteral("COM1"), "03").isEmpty());
    EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM1"), "05").size(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session->NamesFile(), lines, 1000));
    EXPECT_EQ(lines[0], "Lok     ");
}

} // namespace
} // namespace tvx
