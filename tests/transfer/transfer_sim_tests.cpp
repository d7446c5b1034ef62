// Download and Upload through the management window's buttons against
// tvxsim over pseudo-terminals: what the simulated throttle stores, what the
// table holds, the messages, and the names file.
#include "assets.h"
#include "encoding.h"
#include "management_fixture.h"
#include "messages.h"
#include "paint_count.h"
#include "record_builder.h"
#include "sim_process.h"
#include "test_dir.h"
#include "text_file.h"
#include "transfer_window.h"
#include "vehicle_files.h"

#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>

#include <sstream>

namespace tvx::test {
namespace {

// One record line of a simulator dump: 8 name codes, then the 8 values.
using StoredRecord = std::array<int, 16>;

// Builds on ManagementOnSimTest, which runs the management window against tvxsim. The helpers read
// back what the simulated throttle stores, build the expected stored lines, set file records, list
// the backups, count write requests and look for a names file.
class TransferSimTest : public ManagementOnSimTest {
protected:
    std::vector<StoredRecord> Dump(const QString& port = QStringLiteral("COM3"))
    {
        // The simulator writes its dump of the port to this file on request; the file is then
        // parsed line by line.
        const std::string file = (work / "dump.txt").string();
        EXPECT_TRUE(sim.Control(QStringLiteral("dump %1 %2").arg(port, QString::fromStdString(file))));
        std::string bytes;
        ReadFileBytes(file, bytes);
        // Entry 0 is a zero placeholder, so index n is record n, matching the record table.
        std::vector<StoredRecord> records(1);
        const auto lines = SplitLines(bytes);
        // The first four dump lines are skipped, and reading stops once 255 records follow the
        // placeholder. A short dump shows up in the size check below.
        for (std::size_t i = 4; i < lines.size() && records.size() <= RecordCount; ++i) {
            std::istringstream in(lines[i]);
            StoredRecord r {};
            for (int& v : r)
                in >> v;
            records.push_back(r);
        }
        EXPECT_EQ(records.size(), 256u);
        return records;
    }

    // name in UTF-8, as the test's source text.
    StoredRecord Stored(const char* name, std::array<int, 8> values)
    {
        StoredRecord r {};
        // The UTF-8 source text is converted to Win-1252, as records hold their names, and then
        // encoded with the loaded character tables into the 8 codes the throttle stores.
        const ThrottleName codes = EncodeVehicleName(ToWin1252(QString::fromUtf8(name)), state->Tables);
        for (std::size_t i = 0; i < 8; ++i) {
            r[i] = codes[i];
            r[8 + i] = values[i];
        }
        return r;
    }

    void SetRecord(int n, const char* name, int mode, std::array<float, 7> v, const char* text = "")
    {
        VehicleRecord& r = Rec(n);
        // v lists Umax, Umin, Uimp, FrqA, FrqB, Tbes and Tbre in that order.
        r.Name = ToWin1252(QString::fromUtf8(name));
        r.Mode = mode;
        r.Umax = v[0];
        r.Umin = v[1];
        r.Uimp = v[2];
        r.FrqA = v[3];
        r.FrqB = v[4];
        r.Tbes = v[5];
        r.Tbre = v[6];
        r.Text = text;
    }

    // The throttle's records as a download gives them, from a dump.
    VehicleRecord AsDownloaded(const StoredRecord& s)
    {
        ThrottleName codes {};
        std::copy(s.begin(), s.begin() + 8, codes.begin());
        // Dump values are whole numbers. The three voltages are kept in tenths, so they are
        // divided by 10; for example, 120 becomes 12.0 V. Frequencies and times are taken as they
        // stand, and a download leaves the free text empty.
        const auto f = [&s](std::size_t i) { return static_cast<float>(s[i]); };
        return Record(DecodeVehicleName(codes, state->Tables))
            .Mode(s[8])
            .Volts(f(9) / 10.0f, f(10) / 10.0f, f(11) / 10.0f)
            .Hertz(f(12), f(13))
            .Seconds(f(14), f(15))
            .Text("")
            .Build();
    }

    std::vector<std::filesystem::path> Backups() const
    {
        std::vector<std::filesystem::path> files;
        // The error_code overload turns a missing backup folder into an empty list instead of an
        // exception. Sorting makes backups[0] the first by name.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(work / "Sicherungen", ec))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    int Writes() const
    {
        // Codes 02 and 03 are the name and data write requests, as in the write frames these tests
        // build.
        return static_cast<int>(sim.RequestsWithCode(QStringLiteral("COM3"), "02").size()
            + sim.RequestsWithCode(QStringLiteral("COM3"), "03").size());
    }

    bool NamesFileExists() const
    {
        // Any file whose name begins with TFZnames counts, whatever device number follows.
        for (const auto& entry : std::filesystem::directory_iterator(work.Path())) {
            if (entry.path().filename().string().rfind("TFZnames", 0) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(TransferSimTest, UploadWithoutTheCharacterTableOnlyAfterYes)
{
    // An unread win_tab sends every name as code 0, wiping the throttle's names.
    ASSERT_TRUE(StartSim());
    OpenWindow();
    state->Tables.WinTabRead = false;
    // Both answers other than Yes must send nothing and leave the window enabled.
    for (const Answer answer : { Answer::No, Answer::Cancel }) {
        dialogs.Clear();
        dialogs.Answers = { answer };
        Press("uploadButton");
        ASSERT_EQ(dialogs.Shown.size(), 1u);
        EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("yesno"));
        EXPECT_EQ(dialogs.Shown[0].Text, UnreadCharTableText());
        EXPECT_TRUE(dialogs.Shown[0].Text.contains(QStringLiteral("'win_tab.dat'")));
        EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).size(), 0) << "nothing is sent";
        EXPECT_TRUE(window->isEnabled());
    }
    dialogs.Clear();
    dialogs.Answers = { Answer::Yes };
    // PressUpload returns the change count named in the Upload's own question; -1 means that
    // question never came.
    EXPECT_GE(PressUpload(), 0); // then the Upload's own question
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    // The backup's 511 reads, then the Upload's 511 frames and the closing one.
    EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).size(), 1022);
}

TEST_F(TransferSimTest, UploadThenDownloadRoundTrip)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    // 12 V model with firmware 1.50: voltages above 12 V go out as 12.0 V,
    // times above 90 s as 90 s; tenths and whole numbers round half to even.
    SetRecord(1, "Köf Ü 3", 1, { 11.96f, 0.0f, 6.0f, 50.0f, 50.0f, 0.0f, 0.0f }, "Rangierlok");
    // Record 2 shows the caps and half-to-even rounding. Umax 13.0 goes out as 120 tenths. Umin
    // 1.25 becomes 12, because 12.5 rounds to even. FrqB 120.5 becomes 120, Tbes 100 becomes 90
    // and Tbre 2.5 becomes 2.
    SetRecord(2, "BR 218", 2, { 13.0f, 1.25f, 6.0f, 80.0f, 120.5f, 100.0f, 2.5f });
    // The name is cut to "Lokomoti". Umin 0.25 becomes 2 and Uimp 0.75 becomes 8. FrqA 16.5
    // becomes 16 and FrqB 17.5 becomes 18. Tbes 240 is capped at 90 and Tbre 3.5 becomes 4.
    SetRecord(3, "Lokomotive", 3, { 8.0f, 0.25f, 0.75f, 16.5f, 17.5f, 240.0f, 3.5f }, "Text");
    // 16.0, 12.5 and 14.0 V all cap at 120. Tbes 89.5 rounds to the even 90, and Tbre 90 stays at
    // 90.
    SetRecord(4, "ßäöü()+/", 3, { 16.0f, 12.5f, 14.0f, 100.0f, 100.0f, 89.5f, 90.0f });
    // Characters the table cannot store, here ':' and '#', come back as '-', and Tbre 0.5 rounds
    // to 0.
    SetRecord(5, "a:b#c", 1, { 2.0f, 2.0f, 0.0f, 16.0f, 16.0f, 0.0f, 0.5f });
    window->Refresh();

    EXPECT_GE(PressUpload(), 0);
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->Changed()) << "an upload changes nothing in the file";
    // The backup's 510 reads come between the status query and the 512 of the Upload.
    EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).size(), 1022);

    const std::vector<StoredRecord> stored = Dump();
    EXPECT_EQ(stored[1], Stored("Köf Ü 3", { 1, 120, 0, 60, 50, 50, 0, 0 }));
    EXPECT_EQ(stored[2], Stored("BR 218", { 2, 120, 12, 60, 80, 120, 90, 2 }));
    EXPECT_EQ(stored[3], Stored("Lokomoti", { 3, 80, 2, 8, 16, 18, 90, 4 }));
    EXPECT_EQ(stored[4], Stored("ßäöü()+/", { 3, 120, 120, 120, 100, 100, 90, 90 }));
    EXPECT_EQ(stored[5], Stored("a-b-c", { 1, 20, 20, 0, 16, 16, 0, 0 }));
    for (int n : { 6, 100, 255 })
        EXPECT_EQ(stored[static_cast<std::size_t>(n)], Stored("--------", { 1, 120, 0, 60, 50, 50, 0, 0 })) << n;

    std::string names;
    ASSERT_TRUE(ReadFileBytes(work / "TFZnames5.tnf", names));
    EXPECT_EQ(SplitLines(names).at(2), "Lokomotive") << "the names file keeps the full name";
    // The names file is removed so the check after the download sees only the file that the
    // download writes.
    std::filesystem::remove(work / "TFZnames5.tnf");

    // Back into a new file: every field as the throttle stores it.
    Press("newButton");
    ClickRow(9);
    Press("downloadButton");
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fahrzeuge verwalten     neue Datei.tfz"));
    EXPECT_EQ(window->CurrentRecord(), 9);
    EXPECT_EQ(List()->SelectedNumber(), 9);
    for (int n = 1; n <= RecordCount; ++n) {
        const StoredRecord& s = stored[static_cast<std::size_t>(n)];
        ThrottleName codes {};
        std::copy(s.begin(), s.begin() + 8, codes.begin());
        const auto f = [&s](std::size_t i) { return static_cast<float>(s[i]); };
        EXPECT_EQ(Rec(n),
            Record(DecodeVehicleName(codes, state->Tables))
                .Mode(s[8])
                .Volts(f(9) / 10.0f, f(10) / 10.0f, f(11) / 10.0f)
                .Hertz(f(12), f(13))
                .Seconds(f(14), f(15))
                .Text("")
                .Build())
            << n;
    }
    EXPECT_EQ(Rec(1).Name, ToWin1252(QStringLiteral("Köf Ü 3 ")));
    // The throttle returns names padded with blanks to eight characters, unlike the names they
    // were sent as.
    EXPECT_EQ(Rec(2).Name, "BR 218  ") << "the throttle keeps the filling blanks";
    EXPECT_EQ(Cell(4, 1), QStringLiteral("ßäöü()+/"));
    // Record 2's Umin went out as 12 tenths, so the list shows 1.2V, not 1.25.
    EXPECT_EQ(Cell(2, 4), QStringLiteral("1.2V"));

    ASSERT_TRUE(ReadFileBytes(work / "TFZnames5.tnf", names));
    const auto lines = SplitLines(names);
    ASSERT_GE(lines.size(), 255u);
    // lines[1] is record 2. lines[254] is record 255, which was never named and comes back as the
    // default.
    EXPECT_EQ(lines[1], "BR 218  ");
    EXPECT_EQ(lines[254], "--------");
}

TEST_F(TransferSimTest, TheProgressWindowShowsTheTransferWhileTheWindowsAreDisabled)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    window->move(100, 60);
    // A plain visible widget registered as the library window, with the open flag set, lets the
    // test check that the transfer disables it as well.
    QWidget library;
    library.show();
    window->SetLibraryWindow(&library);
    state->LibraryWindowOpen = true;

    struct Seen {
        bool managementEnabled = true;
        bool libraryEnabled = true;
        QString title, label;
        QRect geometry, barGeometry, labelGeometry;
        QPoint pos;
        int barMin = 0, barMax = 0, barValue = 0;
        Qt::WindowFlags flags;
        bool survivesClose = false;
    } seen;
    // Timers run while the transfer repaints its window (at least when it
    // appears, when the throttle is known and at the last record).
    QTimer probe;
    // A zero-interval timer fires each time the event loop runs during the transfer. Each time, it
    // notes what the progress window and both other windows look like.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* w = window->findChild<TransferProgressWindow*>();
        if (!w || !w->isVisible())
            return;
        seen.managementEnabled = window->isEnabled();
        seen.libraryEnabled = library.isEnabled();
        seen.title = w->windowTitle();
        // Empty label texts are skipped, so the last non-empty one, the throttle's identity, is
        // kept.
        if (!w->Label()->text().isEmpty())
            seen.label = w->Label()->text();
        seen.geometry = w->geometry();
        seen.pos = w->pos();
        seen.barGeometry = w->Bar()->geometry();
        seen.labelGeometry = w->Label()->geometry();
        seen.barMin = w->Bar()->minimum();
        seen.barMax = w->Bar()->maximum();
        // The highest bar value seen is kept, so reaching record 255 is proven even if a later
        // tick saw less.
        seen.barValue = std::max(seen.barValue, w->Bar()->value());
        seen.flags = w->windowFlags();
        // After this close, survivesClose holds whether the window stays up, which it must until
        // the transfer ends.
        w->close(); // a window manager's close button
        seen.survivesClose = w->isVisible();
    });
    probe.start();
    Press("downloadButton");
    probe.stop();

    EXPECT_FALSE(seen.managementEnabled);
    EXPECT_FALSE(seen.libraryEnabled);
    EXPECT_EQ(seen.title, QStringLiteral("Tfz-Daten werden von TVX geladen"));
    EXPECT_EQ(seen.label, QStringLiteral("TVX5100 12V  V1.50"));
    EXPECT_EQ(seen.pos, QPoint(240, 240));
    EXPECT_EQ(seen.geometry.size(), QSize(220, 65));
    EXPECT_EQ(seen.barGeometry, QRect(10, 10, 200, 20));
    EXPECT_EQ(seen.labelGeometry, QRect(10, 35, 200, 25));
    // The bar counts records, from 1 to 255.
    EXPECT_EQ(seen.barMin, 1);
    EXPECT_EQ(seen.barMax, 255);
    EXPECT_EQ(seen.barValue, 255);
    EXPECT_TRUE(seen.flags & Qt::Tool);
    EXPECT_FALSE(seen.flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(seen.flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(seen.survivesClose);

    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(library.isEnabled());
    auto* w = window->findChild<TransferProgressWindow*>();
    EXPECT_TRUE(w == nullptr || !w->isVisible()) << "the progress window is gone";

    seen = {};
    probe.start();
    EXPECT_GE(PressUpload(), 0);
    probe.stop();
    EXPECT_EQ(seen.title, QStringLiteral("Tfz-Daten werden an TVX übertragen"));
    EXPECT_FALSE(seen.managementEnabled);
}

TEST_F(TransferSimTest, EscDuringATransferStopsEveryTrainAndOtherInputIsDropped)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    int stops = 0;
    // The hook counts how often Esc stops every train.
    state->StopEveryTrain = [&stops] { ++stops; };
    // While the records travel, the user presses Esc, types Return and
    // clicks "Datei neu" (which, let through afterwards, would ask whether to
    // save the downloaded records).
    bool pressed = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* w = window->findChild<TransferProgressWindow*>();
        if (pressed || !w || !w->isVisible())
            return;
        // The inputs are sent only once, on the first tick that sees the progress window.
        pressed = true;
        QTest::keyClick(window.data(), Qt::Key_Escape);
        QTest::keyClick(window.data(), Qt::Key_Return);
        QTest::mouseClick(ByName<QPushButton>(window.data(), "newButton"), Qt::LeftButton);
    });
    probe.start();
    Press("downloadButton");
    probe.stop();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(stops, 1) << "Esc acts while the transfer runs";
    // Waiting lets any held-back input be handled, which would raise the count or show the save
    // question.
    QTest::qWait(50);
    EXPECT_EQ(stops, 1) << "and is not held back until it ends";
    EXPECT_TRUE(dialogs.Shown.empty()) << "neither the click nor Return acted afterwards";
    EXPECT_TRUE(window->isEnabled());
}

TEST(TransferProgressWindowTest, DrawsOnlyWhileAReplyIsOnTheLine)
{
    // Between a reply and the next request the line stands still; a bar
    // that repaints itself there (as it does when its value moves a chunk)
    // holds every exchange up.
    TransferProgressWindow window(nullptr, QPoint(100, 100));
    window.Begin(TransferKind::Upload);
    PaintCount count;
    // The filter counts the bar's paint events. Setting the values alone must not paint; only
    // AwaitingReply may.
    window.Bar()->installEventFilter(&count);
    for (int n = 1; n <= 255; ++n)
        window.AtRecord(n);
    EXPECT_EQ(count.Paints, 0);
    window.AwaitingReply();
    EXPECT_EQ(window.Bar()->value(), 255);
    EXPECT_GT(count.Paints, 0) << "the last record is drawn";
    window.End();
}

TEST_F(TransferSimTest, DownloadAsksToSaveAChangedFileFirst)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    NameRecords();
    // After the copy, the file counts as changed, so the download asks about saving first.
    Press("copyButton");
    dialogs.Answers = { Answer::Cancel };
    Press("downloadButton");
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, SavePromptText);
    EXPECT_TRUE(sim.Requests(QStringLiteral("COM3")).isEmpty()) << "Cancel: no transfer";
    EXPECT_EQ(Rec(1).Name, "Lok1");

    dialogs.Clear();
    dialogs.Answers = { Answer::No };
    // No skips saving and downloads; the default throttle records replace Lok1.
    Press("downloadButton");
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(Rec(1).Name, "--------");
    EXPECT_EQ(Cell(1, 1), QStringLiteral("--------")) << "the list is refreshed";
}

TEST_F(TransferSimTest, FailedTransfersReportAndStop)
{
    struct Case {
        const char* what;
        TransferKind kind;
        int selected; // SelectedDevice; its entry points at comPort
        int comPort;
        const char* fault; // control line before the transfer, or null
        bool holdPort; // another process holds COM3
        QString message;
        int requests; // requests the throttle on COM3 received
    };
    const Case cases[] = {
        { "port missing (download)", TransferKind::Download, 5, 9, nullptr, false, DownloadPortText(), 0 },
        { "port missing (upload)", TransferKind::Upload, 5, 9, nullptr, false, UploadPortText(), 0 },
        { "port held", TransferKind::Download, 5, 3, nullptr, true, DownloadPortText(), 0 },
        { "silent throttle", TransferKind::Download, 5, 3, "fault COM3:silent", false, TransferAbortedText(), 1 },
        { "wrong address", TransferKind::Upload, 2, 3, nullptr, false, TransferAbortedText(), 1 },
        { "unsupported model", TransferKind::Download, 5, 4, nullptr, false, TransferAbortedText(), 0 },
        { "closing frame", TransferKind::Download, 5, 3, "fault COM3:silent@1:2", false, TransferAbortedText(), 512 },
        // After the backup's 510 reads.
        { "unplugged", TransferKind::Upload, 5, 3, "fault COM3:unplug@3:100", false, TransferAbortedText(), 711 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two throttles, on COM3 and COM4. The "unsupported model" case points the device entry at
        // COM4, so COM3 receives nothing there.
        ASSERT_TRUE(StartSim({ QStringLiteral("COM3:5:0:1.50"), QStringLiteral("COM4:5:1:1.74") }));
        OpenWindow();
        NameRecords();
        state->SelectedDevice = c.selected;
        // The selected device's entry decides which port the transfer opens.
        state->DeviceTable[static_cast<std::size_t>(c.selected)].ComPort = c.comPort;
        if (c.fault) {
            ASSERT_TRUE(sim.Control(QString::fromLatin1(c.fault)));
        }
        QProcess holder;
        if (c.holdPort) {
            // A separate process takes COM3 and prints "held" once it has it. The button is
            // pressed only after that line arrives.
            holder.start(QStringLiteral(TVX_BIN_DIR "/port_holder"), { QStringLiteral("COM3") });
            ASSERT_TRUE(holder.waitForReadyRead(5000));
            ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
        }
        bool disabledAtMessage = false;
        bool progressGone = false;
        // At the moment the error shows, the window must still be disabled and the progress window
        // already gone.
        dialogs.OnShow = [&](const ShownDialog&) {
            disabledAtMessage = !window->isEnabled();
            auto* w = window->findChild<TransferProgressWindow*>();
            progressGone = w == nullptr || !w->isVisible();
        };
        dialogs.Clear();
        if (c.kind == TransferKind::Download)
            Press("downloadButton");
        else
            PressUpload();
        dialogs.OnShow = nullptr;
        if (c.holdPort) {
            holder.kill();
            holder.waitForFinished(5000);
        }

        ASSERT_EQ(dialogs.Shown.size(), 1u);
        EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
        EXPECT_EQ(dialogs.Shown[0].Text, c.message);
        EXPECT_TRUE(disabledAtMessage);
        EXPECT_TRUE(progressGone);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(NamesFileExists());
        EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).size(), c.requests);
        // With at most the status query sent, no record was read, so the table and its changed
        // flag stay.
        if (c.requests <= 1) {
            EXPECT_EQ(Rec(1).Name, "Lok1") << "the table stays";
            EXPECT_EQ(window->Changed(), false);
        }
        // Stopping the simulator lets the next case start with fresh throttles.
        sim.Stop();
    }
}

TEST_F(TransferSimTest, ADownloadFailingAtRecordSevenKeepsWhatArrived)
{
    ASSERT_TRUE(StartSim());
    for (int n = 1; n <= 8; ++n) {
        // Records 1..8 are named "Tfz n", and each gets n as its fifth value, Tbes, so every
        // record is told apart.
        ASSERT_TRUE(sim.Control(QStringLiteral("set COM3 record %1 Tfz %1").arg(n)));
        ASSERT_TRUE(sim.Control(QStringLiteral("set COM3 record %1 2,100,10,60,80,90,%1,5").arg(n)));
    }
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:silent@5:7")));
    OpenWindow();
    NameRecords();
    for (int n = 1; n <= RecordCount; ++n)
        Rec(n).Text = "Notiz";
    Press("downloadButton");

    ASSERT_EQ(dialogs.MessageTexts(), QStringList { TransferAbortedText() });
    for (int n = 1; n <= 6; ++n) {
        const VehicleRecord downloaded = Record("Tfz " + std::to_string(n) + "   ")
                                             .Mode(2)
                                             .Volts(10.0f, 1.0f, 6.0f)
                                             .Hertz(80, 90)
                                             .Seconds(static_cast<float>(n), 5)
                                             .Text("")
                                             .Build();
        EXPECT_EQ(Rec(n), downloaded) << n;
    }
    // Record 7 got its name before the failure, while its values stay the builder's defaults,
    // which are also what NameRecords left.
    EXPECT_EQ(Rec(7), Record("Tfz 7   ").Text("").Build()) << "record 7 keeps its old values";
    EXPECT_EQ(Rec(8).Name, "Lok8");
    EXPECT_EQ(Rec(8).Text, "Notiz");
    EXPECT_EQ(Rec(255).Name, "Lok255");
    // The records that arrived mark the file changed, yet no names file is written after a
    // failure.
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(Cell(7, 1), QStringLiteral("Tfz 7   ")) << "the list is refreshed";
    EXPECT_FALSE(NamesFileExists());
    // The closing frame still went out after the failed record.
    EXPECT_EQ(sim.Requests(QStringLiteral("COM3")).last(), QStringLiteral("01 01 01 00 00 00 00 00 00 00 01"));
}

TEST_F(TransferSimTest, AThrottleUnpluggedHalfWayIsReachedAgainAfterReplug)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    NameRecords();
    ASSERT_TRUE(sim.Control(QStringLiteral("fault COM3:unplug@3:100")));
    EXPECT_GE(PressUpload(), 0);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList { TransferAbortedText() });
    // The throttle is plugged back in so it can be dumped: record 99 was written, record 101 was
    // not.
    ASSERT_TRUE(sim.Control(QStringLiteral("replug COM3")));
    std::vector<StoredRecord> stored = Dump();
    EXPECT_EQ(stored[99], Stored("Lok99", { 1, 120, 0, 60, 50, 50, 0, 0 }));
    EXPECT_EQ(stored[101], Stored("--------", { 1, 120, 0, 60, 50, 50, 0, 0 })) << "nothing after the failure";

    dialogs.Clear();
    // The second Upload, with nothing in the way, completes and writes a names file.
    EXPECT_GE(PressUpload(), 0);
    EXPECT_TRUE(dialogs.Shown.empty());
    stored = Dump();
    EXPECT_EQ(stored[255], Stored("Lok255", { 1, 120, 0, 60, 50, 50, 0, 0 }));
    EXPECT_TRUE(NamesFileExists());
}

TEST_F(TransferSimTest, ANamesFileThatCannotBeWrittenIsReportedAfterASuccess)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    // A folder with the names file's name makes writing it fail after a download that has
    // succeeded. The result is a warning, not an error.
    std::filesystem::create_directory(work / "TFZnames5.tnf"); // a folder in its place
    Press("downloadButton");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList { NamesFileNotSavedText() });
    EXPECT_EQ(dialogs.Shown.at(0).Title, QStringLiteral("Warnung"));
    EXPECT_EQ(Rec(1).Name, "--------");
    EXPECT_TRUE(window->Changed());
}

TEST_F(TransferSimTest, AnUploadKeepsWhatTheThrottleHeldAndThatFileRestoresIt)
{
    ASSERT_TRUE(StartSim());
    for (int n : { 1, 2, 77, 255 }) {
        ASSERT_TRUE(sim.Control(QStringLiteral("set COM3 record %1 Zug %1").arg(n)));
        // Four records differ from the defaults, so the backup and its restore are checked on more
        // than default lines.
        ASSERT_TRUE(sim.Control(QStringLiteral("set COM3 record %1 2,100,10,60,80,90,%1,5").arg(n % 240)));
    }
    const std::vector<StoredRecord> before = Dump();
    OpenWindow();
    NameRecords();
    // The device entry's name appears in the backup's file name.
    state->DeviceTable[5].Name = "Keller";
    int stops = 0;
    state->StopEveryTrain = [&stops] { ++stops; };

    // Both phases show in the progress window's title; Esc stops every
    // train during the backup too, and the Upload goes on.
    QStringList titles;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* w = window->findChild<TransferProgressWindow*>();
        // Only a title differing from the last one recorded is added, so each phase appears once.
        if (!w || !w->isVisible() || (!titles.isEmpty() && titles.last() == w->windowTitle()))
            return;
        titles << w->windowTitle();
        if (titles.size() == 1)
            QTest::keyClick(window.data(), Qt::Key_Escape);
    });
    probe.start();
    // Every file record, named Lok n by NameRecords, differs from what the throttle holds, so all
    // 255 change.
    EXPECT_EQ(PressUpload(), RecordCount);
    probe.stop();
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(titles,
        QStringList({ QStringLiteral("Tfz-Daten des TVX werden gesichert"),
            QStringLiteral("Tfz-Daten werden an TVX übertragen") }));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(Dump()[77], Stored("Lok77", { 1, 120, 0, 60, 50, 50, 0, 0 })) << "the file's records went out";

    // The backup is a vehicle file of what the throttle held, dated and named.
    std::vector<std::filesystem::path> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    const QString name = FromPath(backups[0].filename());
    // The file name is a timestamp, then TVX5 and the device name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d TVX5 Keller\\.tfz$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    RecordTable saved {};
    ASSERT_TRUE(ReadVehicleFile(backups[0], saved, FirstFileRecord));
    // The backup holds exactly what a download of the earlier dump gives.
    for (int n = 1; n <= RecordCount; ++n)
        ASSERT_EQ(FileRecord(saved, n), AsDownloaded(before[static_cast<std::size_t>(n)])) << n;

    // Opening it and uploading it restores the throttle; that Upload keeps
    // a backup of its own beside the first, also within the same minute.
    dialogs.FileNames = { FromPath(backups[0]) };
    Press("openButton");
    dialogs.Clear();
    EXPECT_EQ(PressUpload(), RecordCount);
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Backups().size(), 2u);
}

TEST_F(TransferSimTest, AnUploadWhoseBackupFailsWritesNothing)
{
    struct Case {
        const char* what;
        const char* fault; // control line before the Upload, or null
        bool folderInTheWay; // a file named "Sicherungen" in the working folder
        QString message;
        int reads; // name reads the throttle received
    };
    const Case cases[] = {
        { "cable pulled during the backup", "fault COM3:unplug@4:100", false, BackupReadFailedText(), 100 },
        { "no reply during the backup", "fault COM3:silent@5:7", false, BackupReadFailedText(), 7 },
        { "no folder for the backup", nullptr, true, BackupFolderFailedText(FromPath(work / "Sicherungen")), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartSim());
        const std::vector<StoredRecord> before = Dump();
        OpenWindow();
        NameRecords();
        if (c.fault) {
            ASSERT_TRUE(sim.Control(QString::fromLatin1(c.fault)));
        }
        if (c.folderInTheWay)
            Spit(work / "Sicherungen", "");
        dialogs.Clear();
        EXPECT_EQ(PressUpload(), -1) << "no question when nothing can be kept";
        EXPECT_EQ(dialogs.MessageTexts(), QStringList { c.message });
        EXPECT_EQ(dialogs.Shown.at(0).Title, QStringLiteral("Fehler!"));
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM3"), "04").size(), c.reads);
        EXPECT_EQ(Writes(), 0) << "nothing was written";
        EXPECT_TRUE(Backups().empty()) << "no half backup";
        EXPECT_FALSE(NamesFileExists());
        EXPECT_EQ(Rec(1).Name, "Lok1");
        EXPECT_FALSE(window->Changed());
        // Only an unplugged throttle must be plugged back in before it can be dumped.
        if (c.fault && std::string(c.fault).find("unplug") != std::string::npos) {
            ASSERT_TRUE(sim.Control(QStringLiteral("replug COM3")));
        }
        EXPECT_EQ(Dump(), before);
        sim.Stop();
        // This clears the backup folder, or the file standing in its way, before the next case.
        std::filesystem::remove_all(work / "Sicherungen");
    }
}

// The question comes once the throttle's records are read, and counts the
// records whose stored form would change; no leaves the throttle, the names
// file and the backup folder as they were.
TEST_F(TransferSimTest, TheUploadQuestionCountsTheChangesAndNoWritesNothing)
{
    ASSERT_TRUE(StartSim());
    const std::vector<StoredRecord> before = Dump();
    OpenWindow();
    state->DeviceTable[5].Name = "Keller";
    // Three records differ in their stored form. Record 2's free text stays on the PC and does not
    // count.
    Rec(1).Name = "Lok 1   ";
    Rec(2).Text = "nur auf dem PC";
    Rec(77).Umax = 9.0f;
    Rec(255).Name = "Lok 255 ";
    int reads = 0;
    for (const Answer answer : { Answer::No, Answer::Cancel }) {
        dialogs.Clear();
        dialogs.Answers = { answer };
        Press("uploadButton");
        ASSERT_EQ(dialogs.Shown.size(), 1u);
        EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
        EXPECT_TRUE(dialogs.Shown[0].Text.startsWith(
            QStringLiteral("Sollen die 255 Datensätze dieser Datei an den Fahrregler „Keller“ (Adresse 5, COM3) "
                           "übertragen werden?\n\nVon den 255 Datensätzen des Fahrreglers ändern sich dabei 3.")))
            << dialogs.Shown[0].Text.toStdString();
        // Each attempt reads all 255 names before asking.
        reads += RecordCount;
        EXPECT_EQ(sim.RequestsWithCode(QStringLiteral("COM3"), "04").size(), reads) << "read first";
        EXPECT_EQ(Writes(), 0);
        EXPECT_EQ(Dump(), before);
        EXPECT_TRUE(Backups().empty());
        EXPECT_FALSE(NamesFileExists());
        EXPECT_TRUE(window->isEnabled());
    }
    // Unchanged records are counted as such: none, then one.
    for (int n : { 1, 77, 255 })
        Rec(n) = Rec(3);
    EXPECT_EQ(PressUpload(), 0);
    Rec(5).Mode = 3;
    EXPECT_EQ(PressUpload(), 1);
    EXPECT_EQ(Dump()[5][8], 3) << "then the Upload wrote";
}

} // namespace
} // namespace tvx::test
