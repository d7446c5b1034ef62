/*
 * Drives ConnectWindow with Qt test events against a serial-throttle simulator and scripted
 * dialogs. The tests check the layout, the search and check buttons, renaming, and how the device
 * table is written to Trelvo.ini. Each test builds a TrelvoState with default names in a temporary
 * folder and opens the window with a callback that closes all throttles. It then clicks named
 * buttons and reads table cells, state fields and file lines. The file holds three CRLF lines per
 * device (name, type, COM port), so its 17 devices give 51 lines.
 */
#include "connect_window.h"

#include "assets.h"
#include "encoding.h"
#include "env_guard.h"
#include "named_controls.h"
#include "picture_button.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "sim_process.h"
#include "throttle_control.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

// Column indices of the device list, in the header order checked in the layout test.
enum Column { AddressColumn, NameColumn, TypeColumn, ComColumn, StatusColumn };

class ConnectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // TRELVO_PORT_DIR starts on a folder that is never created. StartSim later points it at
        // the simulator's port folder.
        env_.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        env_.Set("TRELVO_PORT_DIR", QDir(dir_.path()).filePath(QStringLiteral("no-ports")).toStdString());
        state_ = std::make_unique<TrelvoState>();
        state_->WorkDir = ToPath(dir_.path());
        for (int i = 0; i < DeviceCount; ++i)
            state_->DeviceTable[i].Name = DefaultDeviceName(i);
        // ThrottleProcesses keeps a reference to *state_, so state_ must be created first and must
        // outlive it.
        throttles_ = std::make_unique<ThrottleProcesses>(*state_);
    }

    void TearDown() override
    {
        // window_ is a QPointer, so it is null if the window has already been destroyed, and close
        // runs only on a live window.
        if (window_)
            window_->close();
        env_.Restore();
    }

    void StartSim(const QStringList& throttles)
    {
        ASSERT_TRUE(sim_.Start(throttles));
        env_.Set("TRELVO_PORT_DIR", sim_.PortDir().toStdString());
    }

    void Open()
    {
        // The callback checks that the window is already visible when it runs and counts its
        // calls, so each test can check when and how often opening closes the throttles.
        window_ = new ConnectWindow(*state_, dialogs_, [this] {
            // Open shows the window first, then stops the throttles.
            EXPECT_TRUE(window_ && window_->isVisible());
            ++closeAllCalls_;
            CloseAllThrottles(*throttles_);
        });
        window_->Open();
    }

    void Click(const char* name)
    {
        // Buttons are found by object name; a missing name fails the test instead of clicking a
        // null pointer.
        auto* button = window_->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString Cell(int row, int column) const { return window_->DeviceList()->topLevelItem(row)->text(column); }
    QColor StatusCellColor(int row) const
    {
        return window_->DeviceList()->topLevelItem(row)->foreground(StatusColumn).color();
    }

    QString IniPath() const { return QDir(dir_.path()).filePath(QStringLiteral("Trelvo.ini")); }
    // The lines of "Trelvo.ini" as bytes; empty when there is no file.
    QList<QByteArray> IniLines() const
    {
        // A missing file gives an empty list, which lets tests assert that nothing was written.
        QFile f(IniPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Splitting on LF leaves one empty piece after the final newline, which is dropped. Each
        // remaining line must end in CR, which is then chopped; for example "a\r\nb\r\n" gives
        // {"a","b"}.
        QList<QByteArray> lines = f.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
        }
        return lines;
    }

    QTemporaryDir dir_;
    EnvGuard env_;
    std::unique_ptr<TrelvoState> state_;
    std::unique_ptr<ThrottleProcesses> throttles_;
    ScriptedDialogs dialogs_;
    SimProcess sim_;
    QPointer<ConnectWindow> window_;
    int closeAllCalls_ = 0;
};

TEST_F(ConnectWindowTest, LayoutFollowsTheControlTable)
{
    // Values set before opening must be reset to 0 by the close-all step that Open runs.
    state_->NextDevice = 6;
    state_->SelectedDevice = 3;
    Open();
    EXPECT_EQ(closeAllCalls_, 1);
    struct Control {
        const char* Name;
        QRect Rect;
        const char* ToolTip;
        const char* Picture; // file in the Assets folder, or empty
    };
    const Control controls[] = {
        { "searchButton", { 10, 10, 25, 25 }, "Nach angeschlossenen TVX suchen", "suchen.bmp" },
        { "checkButton", { 40, 10, 25, 25 }, "TVX und Schnittstellen kontrollieren", "TVXkontrollieren.bmp" },
        { "nameButton", { 90, 10, 25, 25 }, "Name für TVX eintragen", "bearbeiten.bmp" },
        { "helpButton", { 329, 10, 25, 25 }, "Hilfe", "Hilfe.bmp" },
        { "deviceList", { 10, 45, 344, 280 }, "", "" },
    };
    for (const Control& c : controls) {
        const auto* w = window_->findChild<QWidget*>(QString::fromLatin1(c.Name));
        ASSERT_TRUE(w) << c.Name;
        EXPECT_EQ(w->geometry(), c.Rect) << c.Name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.ToolTip)) << c.Name;
        // Only picture buttons are compared against their image in the Assets folder. The rendered
        // picture is converted to the file's format so that pixel formats do not decide the
        // result.
        if (const auto* button = qobject_cast<const PictureButton*>(w)) {
            const QImage file(QDir(AssetDir()).filePath(QString::fromUtf8(c.Picture)));
            ASSERT_FALSE(file.isNull()) << c.Picture;
            EXPECT_EQ(button->Picture().toImage().convertToFormat(file.format()), file) << c.Name;
        }
    }
    test::ExpectNamedControls(window_);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Fahrregler verbinden"));
    // Equal minimum and maximum sizes mean the window has a fixed size.
    EXPECT_EQ(window_->size(), QSize(364, 355));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->pos(), QPoint(50, 50));

    const auto* bar = window_->findChild<QStatusBar*>(QStringLiteral("statusBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_EQ(bar->geometry().width(), 364);
    EXPECT_EQ(bar->geometry().bottom(), 354);
    EXPECT_GE(bar->geometry().top(), 325); // below the list
    EXPECT_EQ(window_->StatusBarText(), QString());

    QTreeWidget* list = window_->DeviceList();
    const QStringList titles = { "Adr.", "Name", "Typ", "COM", "Status" };
    const int widths[] = { 35, 100, 100, 35, 70 };
    ASSERT_EQ(list->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), titles[i]);
        EXPECT_EQ(list->header()->sectionSize(i), widths[i]) << i;
    }
    ASSERT_EQ(list->topLevelItemCount(), DeviceCount);
    EXPECT_EQ(Cell(16, AddressColumn), QStringLiteral("16"));
    EXPECT_EQ(Cell(16, NameColumn), QStringLiteral("TVX Adr.16"));
    EXPECT_EQ(Cell(16, ComColumn), QStringLiteral("0"));
    EXPECT_EQ(Cell(16, StatusColumn), QString());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // Opening closes all throttles, which also resets the selection.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(state_->SelectedDevice, 0);
    EXPECT_EQ(state_->NextDevice, 0);
    EXPECT_TRUE(state_->ConnectWindowOpen);
}

TEST_F(ConnectWindowTest, SearchWithoutThrottlesClearsPortsAndKeepsNamesAndTypes)
{
    // A type and a port set before the search: the port must be cleared, the type kept.
    state_->DeviceTable[2].Type = "TVX5100AC";
    state_->DeviceTable[2].ComPort = 4;
    Open();
    Click("searchButton");

    for (int i = 0; i < DeviceCount; ++i) {
        EXPECT_EQ(state_->DeviceTable[i].ComPort, 0);
        EXPECT_EQ(Cell(i, StatusColumn), QStringLiteral("---"));
        EXPECT_EQ(StatusCellColor(i), QColor(200, 0, 0));
    }
    EXPECT_EQ(Cell(2, TypeColumn), QStringLiteral("TVX5100AC"));
    EXPECT_EQ(window_->StatusBarText(), QStringLiteral("Suche abgeschlossen"));
    const QList<QByteArray> lines = IniLines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.mid(6, 3), QList<QByteArray>({ "TVX Adr.2", "TVX5100AC", "0" }));
    EXPECT_EQ(lines.mid(48, 3), QList<QByteArray>({ "TVX Adr.16", "", "0" }));
}

TEST_F(ConnectWindowTest, SearchFindsThrottlesAndTheHigherPortWinsAnAddress)
{
    // Two simulated throttles answer for address 5, on COM3 and COM7. The entry keeps COM7, the
    // higher port, together with the type reported on that port.
    StartSim({ QStringLiteral("COM3:5:0:1.74"), QStringLiteral("COM7:5:4:1.50"), QStringLiteral("COM9:1:2:1.10") });
    Open();
    Click("searchButton");

    EXPECT_EQ(state_->DeviceTable[5].ComPort, 7);
    EXPECT_EQ(state_->DeviceTable[5].Type, "TVX5100 14V");
    EXPECT_EQ(Cell(5, ComColumn), QStringLiteral("7"));
    EXPECT_EQ(Cell(5, StatusColumn), QStringLiteral("TVX bereit"));
    EXPECT_EQ(StatusCellColor(5), QColor(0, 150, 0));
    // A model without a name is still a ready throttle.
    EXPECT_EQ(state_->DeviceTable[1].ComPort, 9);
    EXPECT_EQ(state_->DeviceTable[1].StatusText, "TVX bereit");
    EXPECT_EQ(state_->DeviceTable[1].Type, "");
    EXPECT_EQ(Cell(0, StatusColumn), QStringLiteral("---"));

    const QList<QByteArray> lines = IniLines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.mid(3, 3), QList<QByteArray>({ "TVX Adr.1", "", "9" }));
    EXPECT_EQ(lines.mid(15, 3), QList<QByteArray>({ "TVX Adr.5", "TVX5100 14V", "7" }));
    // Each port was asked once.
    EXPECT_EQ(sim_.Requests(QStringLiteral("COM3")).size(), 1);
}

TEST_F(ConnectWindowTest, CheckShowsEachOutcomeAndWritesOnlyOnClose)
{
    StartSim({ QStringLiteral("COM3:3:0:1.74"), QStringLiteral("COM4:4:0:1.74"), QStringLiteral("COM5:5:0:1.74"),
        QStringLiteral("COM6:7:4:1.50"), QStringLiteral("COM10:10:0:1.74") });
    ASSERT_TRUE(sim_.Control(QStringLiteral("fault COM3:silent")));
    ASSERT_TRUE(sim_.Control(QStringLiteral("fault COM4:badsum")));
    ASSERT_TRUE(sim_.Control(QStringLiteral("unplug COM10")));
    // Ports are assigned so that device i uses COMi. Devices 8 and 10 have nothing answering: COM8
    // was never simulated, and COM10 is unplugged.
    for (int i : { 3, 4, 5, 6, 8, 10 })
        state_->DeviceTable[i].ComPort = i;
    Open();
    Click("checkButton");

    struct Expected {
        int Index;
        const char* Text;
        QColor Color;
    };
    const Expected expected[] = {
        { 0, "---", QColor(200, 0, 0) },
        { 3, "TVX aus", QColor(200, 0, 0) },
        { 4, "TVX Fehler", QColor(200, 0, 0) },
        { 5, "TVX bereit", QColor(0, 150, 0) },
        { 6, "TVX Adr.?", QColor(0, 0, 200) },
        { 8, "---", QColor(200, 0, 0) },
        { 10, "---", QColor(200, 0, 0) },
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(Cell(e.Index, StatusColumn), QString::fromLatin1(e.Text)) << e.Index;
        EXPECT_EQ(StatusCellColor(e.Index), e.Color) << e.Index;
    }
    // The throttle on COM6 answers with another address. Its row shows the blue "TVX Adr.?" status
    // but still takes the reported type and keeps its port.
    EXPECT_EQ(Cell(6, TypeColumn), QStringLiteral("TVX5100 14V"));
    EXPECT_EQ(state_->DeviceTable[6].ComPort, 6);
    EXPECT_EQ(window_->StatusBarText(), QStringLiteral("Kontrolle abgeschlossen"));
    // Checking changes the table only in memory; the file is written when the window closes.
    EXPECT_FALSE(QFile::exists(IniPath()));

    // The throttle is back: the next check finds it ready again.
    ASSERT_TRUE(sim_.Control(QStringLiteral("clear COM3")));
    Click("checkButton");
    EXPECT_EQ(Cell(3, StatusColumn), QStringLiteral("TVX bereit"));

    window_->close();
    const QList<QByteArray> lines = IniLines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.mid(18, 3), QList<QByteArray>({ "TVX Adr.6", "TVX5100 14V", "6" }));
}

TEST_F(ConnectWindowTest, RenameTakesConfirmedAnswersAndCancelKeepsTheName)
{
    Open();
    // No row highlighted yet: Name renames entry 0.
    dialogs_.Texts.push_back(QString::fromUtf8("Dampflok Ä"));
    Click("nameButton");
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Kind, QStringLiteral("text"));
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("TVX-Name eingeben"));
    EXPECT_EQ(dialogs_.Shown[0].Text, QString::fromUtf8("Bitte geben Sie den Namen für TVX Adr.0 ein:"));
    EXPECT_EQ(dialogs_.Shown[0].Preset, QStringLiteral("TVX Adr.0"));
    // The name is stored as Latin-1 bytes, with Ä as the single byte 0xC4, and is written to the
    // file in the same form.
    EXPECT_EQ(state_->DeviceTable[0].Name, "Dampflok \xC4");
    EXPECT_EQ(Cell(0, NameColumn), QString::fromUtf8("Dampflok Ä"));
    EXPECT_EQ(IniLines().value(0), QByteArray("Dampflok \xC4"));

    // Cancelled: the name stays, in memory and in the file.
    dialogs_.Texts.push_back(std::nullopt);
    Click("nameButton");
    // The preset shows the current name, so a cancelled dialog has nothing to write back.
    EXPECT_EQ(dialogs_.Shown[1].Preset, QString::fromUtf8("Dampflok Ä"));
    EXPECT_EQ(state_->DeviceTable[0].Name, "Dampflok \xC4");
    EXPECT_EQ(IniLines().value(0), QByteArray("Dampflok \xC4"));

    // A double click selects the row and renames it; an empty answer empties the name.
    QTreeWidget* list = window_->DeviceList();
    const QRect row4 = list->visualItemRect(list->topLevelItem(4));
    dialogs_.Texts.push_back(QString());
    // As a mouse sends it: press and release, then the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row4.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row4.center());
    ASSERT_EQ(dialogs_.Shown.size(), 3u);
    EXPECT_EQ(dialogs_.Shown[2].Text, QString::fromUtf8("Bitte geben Sie den Namen für TVX Adr.4 ein:"));
    EXPECT_EQ(state_->SelectedDevice, 4);
    EXPECT_EQ(state_->DeviceTable[4].Name, "");
    const QList<QByteArray> lines = IniLines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[12], QByteArray());
    EXPECT_EQ(lines[15], QByteArray("TVX Adr.5"));
}

TEST_F(ConnectWindowTest, AHugeNameShowsItsStartAndStaysWholeUnlessEdited)
{
    const std::string huge(1u << 20, 'n');
    state_->DeviceTable[0].Name = huge;
    Open();
    // The cell and the dialog preset show only the first 256 characters of the 1 MiB name.
    EXPECT_EQ(Cell(0, NameColumn), QString(256, QLatin1Char('n')));
    dialogs_.Texts.push_back(QString(256, QLatin1Char('n'))); // confirmed as shown
    Click("nameButton");
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Preset, QString(256, QLatin1Char('n')));
    // Confirming exactly the shown prefix counts as unchanged, so the full name stays both in
    // memory and in the file.
    EXPECT_EQ(state_->DeviceTable[0].Name, huge);
    EXPECT_EQ(IniLines().value(0).size(), huge.size());

    dialogs_.Texts.push_back(QString(255, QLatin1Char('n'))); // edited
    Click("nameButton");
    // Any other answer, even one character shorter, replaces the name.
    EXPECT_EQ(state_->DeviceTable[0].Name, std::string(255, 'n'));
}

TEST_F(ConnectWindowTest, LineBreaksPastedIntoANameNeverShiftTheFile)
{
    state_->DeviceTable[1].ComPort = 4;
    Open();
    dialogs_.Texts.push_back(QStringLiteral("Lok\r\nzwei\nund\rdrei"));
    Click("nameButton");
    EXPECT_EQ(state_->DeviceTable[0].Name, "Lok zwei und drei");
    const QList<QByteArray> lines = IniLines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.mid(0, 6), QList<QByteArray>({ "Lok zwei und drei", "", "0", "TVX Adr.1", "", "4" }));
}

TEST_F(ConnectWindowTest, ClickSelectsTheRowAndAClickThatDeselectsKeepsIt)
{
    Open();
    QTreeWidget* list = window_->DeviceList();
    const QPoint row3 = list->visualItemRect(list->topLevelItem(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_EQ(state_->SelectedDevice, 3);
    // Ctrl-click on the selected row would leave nothing selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row3);
    EXPECT_EQ(state_->SelectedDevice, 3);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems().first()), 3);

    dialogs_.Texts.push_back(QStringLiteral("Rangierlok"));
    Click("nameButton");
    EXPECT_EQ(state_->DeviceTable[3].Name, "Rangierlok");
}

TEST_F(ConnectWindowTest, SettingsThatCannotBeWrittenAreReported)
{
    state_->WorkDir = ToPath(QDir(dir_.path()).filePath(QStringLiteral("missing-folder")));
    state_->DeviceTable[1].ComPort = 5;
    Open();
    Click("searchButton");
    // The search writes at once and shows a warning when the folder is missing, but the cleared
    // port is still kept in memory.
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs_.Shown[0].Text, SettingsWriteFailedText());
    // The table in memory holds the search's outcome all the same.
    EXPECT_EQ(state_->DeviceTable[1].ComPort, 0);

    window_->close();
    // Closing tries the write again and shows a second warning.
    EXPECT_EQ(dialogs_.MessageTexts().size(), 2);
}

TEST_F(ConnectWindowTest, ASettingsFileThatCouldNotBeReadIsKeptUntilTheTableChanges)
{
    const QByteArray unread = "kaputt\r\n";
    auto writeIni = [&] {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(unread);
    };
    auto iniBytes = [&] {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    writeIni();
    // SettingsUnread marks the file as one that could not be read, so it must not be overwritten
    // while the table is unchanged.
    state_->SettingsUnread = true;
    Open();
    dialogs_.Texts.clear(); // the name dialog is cancelled
    Click("nameButton");
    window_->close();
    EXPECT_EQ(iniBytes(), unread) << "opening, a cancelled name and closing keep the file";
    for (const auto& shown : dialogs_.Shown)
        EXPECT_NE(shown.Kind, QStringLiteral("message")) << shown.Text.toStdString();

    // A confirmed name is a change: from then on the table is written.
    Open();
    dialogs_.Texts.push_back(QStringLiteral("Neu"));
    Click("nameButton");
    // The confirmed rename clears the flag and writes the table.
    EXPECT_FALSE(state_->SettingsUnread);
    EXPECT_EQ(IniLines().value(0), QByteArray("Neu"));

    // So is a check (a search as well, which writes at once).
    writeIni();
    state_->SettingsUnread = true;
    // A check marks the table as changed, so closing rewrites the damaged file with the full 51
    // lines.
    Click("checkButton");
    window_->close();
    EXPECT_EQ(IniLines().size(), 51);
}

} // namespace
} // namespace tvx
