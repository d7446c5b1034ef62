/*
 * Checks the management window's layout, its start state and its record operations by driving it
 * with mouse clicks, keys and resizes. It compares the visible list, the records read through Rec
 * and Snapshot, the current record and the changed flag with expected values. Several tests loop
 * over case tables and open the window afresh for each case. Record 0 plays a special part
 * throughout: when no row is selected, cut, copy, moves and the editor act on it as the clipboard,
 * and its fields make up the summary line. The editor tests run their checks through
 * WhileEditorOpen while the editor holds the main window disabled.
 */
#include "management_fixture.h"
#include "named_controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>

namespace tvx::test {
namespace {

// Summary for an empty clipboard: each field of record 0 in its cell format, separated by slashes.
const QString DefaultSummary
    = QStringLiteral("   Zwischenablage:   -------- / Gleichsp. / 12.0V / 0.0V / ----- / ----- / ----- / 0s / 0s / ");

TEST_F(ManagementTest, ControlsSitWhereTheyBelongWithTheirTooltips)
{
    OpenWindow();
    // The window opens at a fixed size of 675 by 320.
    EXPECT_EQ(window->size(), QSize(675, 320));
    // Object name, tooltip, geometry and icon for each control; the selector is the only one with
    // no icon.
    const ExpectedControl controls[] = {
        { "newButton", "Datei neu", { 10, 10, 25, 25 }, "Datei_neu.bmp" },
        { "openButton", "Datei öffnen", { 35, 10, 25, 25 }, "Datei_öffnen.bmp" },
        { "saveButton", "Datei speichern", { 60, 10, 25, 25 }, "Datei_speichern.bmp" },
        { "saveAsButton", "Datei speichern unter...", { 85, 10, 25, 25 }, "Datei_speichern_unter.bmp" },
        { "exportButton", "Datei exportieren", { 135, 10, 25, 25 }, "Exportieren.bmp" },
        { "printAllButton", "Alle 255 Datensätze drucken", { 185, 10, 25, 25 }, "Datei_drucken_alle.bmp" },
        { "printUsedButton", "Nur belegte Datensätze drucken", { 210, 10, 25, 25 }, "Datei_drucken.bmp" },
        { "throttleSelector", "TVX auswählen", { 260, 10, 100, 25 }, nullptr },
        { "downloadButton", "Daten von TVX laden", { 360, 10, 25, 25 }, "download.bmp" },
        { "uploadButton", "Daten an TVX übertragen", { 385, 10, 25, 25 }, "upload.bmp" },
        { "helpButton", "Hilfe", { 640, 10, 25, 25 }, "Hilfe.bmp" },
        { "moveDownButton", "Datensatz nach unten schieben", { 10, 260, 25, 25 }, "arrow_D.bmp" },
        { "moveUpButton", "Datensatz nach oben schieben", { 35, 260, 25, 25 }, "arrow_U.bmp" },
        { "copyButton", "Daten kopieren", { 85, 260, 25, 25 }, "kopieren.bmp" },
        { "pasteButton", "Daten einfügen", { 110, 260, 25, 25 }, "einfügen.bmp" },
        { "cutButton", "Datensatz ausschneiden", { 160, 260, 25, 25 }, "DSausschneiden.bmp" },
        { "insertButton", "Datensatz einfügen", { 185, 260, 25, 25 }, "DSeinfügen.bmp" },
        { "editButton", "Tfz-Daten bearbeiten", { 235, 260, 25, 25 }, "bearbeiten.bmp" },
        { "libraryButton", "Tfz-Bibliothek öffnen", { 640, 260, 25, 25 }, "Bibliothek.bmp" },
    };
    ExpectControls(window.data(), controls);
    test::ExpectNamedControls(window.data());

    QTreeWidget* list = window->List();
    // The list fills the space between the top and bottom button rows with eleven columns of fixed
    // titles and widths.
    EXPECT_EQ(list->geometry(), QRect(10, 45, 656, 205));
    const char* titles[] = { "Nr.", "Name", "Mode", "Umax", "Umin", "Uimp", "FrqA", "FrqB", "Tbes", "Tbre", "Text" };
    const int widths[] = { 30, 74, 70, 42, 42, 42, 44, 44, 36, 36, 175 };
    ASSERT_EQ(list->columnCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), QString::fromLatin1(titles[i]));
        EXPECT_EQ(list->columnWidth(i), widths[i]) << titles[i];
    }
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    auto* bar = window->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    // The status bar spans the full width, and its bottom edge is the window's last pixel row: 319
    // for a height of 320.
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->width(), 675);
    EXPECT_EQ(bar->geometry().bottom(), 319);
}

TEST_F(ManagementTest, OpensWithANewFileDefaultRowsAndAnEmptyClipboard)
{
    // Records 0 and 200 are set before opening and must be reset by it, while the record above
    // LibraryBase keeps its name.
    state->StartWindowPos = { 140, 90 };
    Rec(0).Name = "alt";
    Rec(200).Name = "alt";
    Rec(LibraryBase + 1).Name = "Bibliothek";
    OpenWindow();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fahrzeuge verwalten     neue Datei.tfz"));
    // The window opens at the position stored in the state.
    EXPECT_EQ(window->pos(), QPoint(140, 90));
    EXPECT_EQ(window->CurrentFileName(), QStringLiteral("neue Datei.tfz"));
    EXPECT_EQ(window->LibraryFileName(), QStringLiteral("neue Datei.tfz"));
    EXPECT_FALSE(window->Changed());
    EXPECT_EQ(window->CurrentRecord(), 1);
    EXPECT_EQ(List()->SelectedNumber(), 1);
    // One row for each of records 1 to 255; record 0 is not listed.
    EXPECT_EQ(List()->topLevelItemCount(), 255);

    const QStringList defaultRow = { QStringLiteral("--------"), QStringLiteral("Gleichsp."), QStringLiteral("12.0V"),
        QStringLiteral("0.0V"), QStringLiteral("-----"), QStringLiteral("-----"), QStringLiteral("-----"),
        QStringLiteral("0s"), QStringLiteral("0s"), QString() };
    // The first, a middle and the last row all show the default record.
    for (int n : { 1, 200, 255 }) {
        EXPECT_EQ(Cell(n, 0), QString::number(n));
        for (int col = 1; col <= 10; ++col)
            EXPECT_EQ(Cell(n, col), defaultRow[col - 1]) << "row " << n << " column " << col;
    }
    EXPECT_EQ(Summary(), DefaultSummary);
    EXPECT_EQ(Rec(LibraryBase + 1).Name, "Bibliothek") << "the library survives an opening";
}

TEST_F(ManagementTest, SelectedDeviceOpeningRuleAndChoice)
{
    // Selected is the stored choice, PortsAt the addresses whose device has a COM port, and
    // Expected the choice after opening.
    struct Case {
        int Selected;
        std::vector<int> PortsAt;
        int Expected;
    };
    const Case cases[] = {
        { 0, { 3, 5 }, 3 }, // nothing chosen: the lowest found address
        { 5, { 3, 5 }, 5 }, // a choice stays
        { 0, { 0, 3 }, 0 }, // address 0 has a port itself
        { 0, {}, 0 }, // nothing found
        { 7, {}, 7 }, // a choice stays even without ports
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Selected);
        // The window refers to the state: it goes first.
        delete window.data();
        // A fresh state per case, so ports set in an earlier case do not remain.
        state = std::make_unique<TrelvoState>();
        // Every device gets a name, so the selector's item texts can be checked.
        for (int i = 0; i < DeviceCount; ++i)
            state->DeviceTable[static_cast<std::size_t>(i)].Name = "TVX " + std::to_string(i);
        state->SelectedDevice = c.Selected;
        for (int address : c.PortsAt)
            state->DeviceTable[static_cast<std::size_t>(address)].ComPort = 10 + address;
        OpenWindow();
        EXPECT_EQ(state->SelectedDevice, c.Expected);
        auto* devices = ByName<QComboBox>(window.data(), "throttleSelector");
        ASSERT_NE(devices, nullptr);
        // 17 entries whose index equals the address, 0 to 16.
        EXPECT_EQ(devices->count(), 17);
        EXPECT_EQ(devices->itemText(16), QStringLiteral("TVX 16"));
        EXPECT_EQ(devices->currentIndex(), c.Expected);
    }

    // After the last case the choice is 7; Down in the focused selector moves it to 8 and stores
    // that in the state at once.
    auto* devices = ByName<QComboBox>(window.data(), "throttleSelector");
    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Down);
    EXPECT_EQ(state->SelectedDevice, 8);
}

TEST_F(ManagementTest, CutThenInsertRestoresTheTable)
{
    OpenWindow();
    NameRecords();
    const auto before = Snapshot();

    // Cut moves record 10 into record 0, shifts records 11 to 255 up by one and leaves a default
    // record at 255.
    ClickRow(10);
    EXPECT_EQ(window->CurrentRecord(), 10);
    Press("cutButton");
    EXPECT_EQ(Rec(0).Name, "Lok10");
    EXPECT_EQ(Rec(10).Name, "Lok11");
    EXPECT_EQ(Rec(254).Name, "Lok255");
    EXPECT_EQ(Rec(255), DefaultRecord());
    EXPECT_EQ(Cell(10, 1), QStringLiteral("Lok11"));
    EXPECT_TRUE(Summary().startsWith(QStringLiteral("   Zwischenablage:   Lok10 / ")));
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(window->CurrentRecord(), 10);

    // Insert at row 10 shifts records 10 to 254 down and puts record 0's record back at 10,
    // restoring the table.
    Press("insertButton");
    EXPECT_EQ(Snapshot(), [&] {
        auto expected = before;
        expected[0] = before[10]; // the clipboard keeps the cut record
        return expected;
    }());
    EXPECT_EQ(Cell(255, 1), QStringLiteral("Lok255"));
}

TEST_F(ManagementTest, CopyAndPasteGoThroughTheClipboard)
{
    OpenWindow();
    NameRecords();
    ClickRow(4);
    Press("copyButton");
    EXPECT_TRUE(window->Changed()) << "Copy marks the file although only the clipboard changed";
    ClickRow(9);
    // Paste copies record 0 into the selected row; the source row 4 keeps its record.
    Press("pasteButton");
    EXPECT_EQ(Rec(9).Name, "Lok4");
    EXPECT_EQ(Rec(4).Name, "Lok4");
    EXPECT_EQ(Cell(9, 1), QStringLiteral("Lok4"));
    EXPECT_EQ(window->CurrentRecord(), 9);
}

TEST_F(ManagementTest, MovesSwapNeighboursAndStopAtTheEnds)
{
    struct Case {
        int Row;
        const char* Button;
        int ExpectedCurrent; // 0: nothing happens
    };
    // The first two cases try to move past an end and must leave the table, the flag and the
    // current record alone; the others swap with the neighbour and select it.
    const Case cases[] = {
        { 1, "moveUpButton", 0 },
        { 255, "moveDownButton", 0 },
        { 254, "moveDownButton", 255 },
        { 255, "moveUpButton", 254 },
        { 1, "moveDownButton", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Button) + " on " + std::to_string(c.Row));
        OpenWindow();
        NameRecords();
        const auto before = Snapshot();
        ClickRow(c.Row);
        Press(c.Button);
        if (c.ExpectedCurrent == 0) {
            EXPECT_EQ(Snapshot(), before);
            EXPECT_FALSE(window->Changed());
            EXPECT_EQ(window->CurrentRecord(), c.Row);
            continue;
        }
        const auto other = static_cast<std::size_t>(c.ExpectedCurrent);
        const auto row = static_cast<std::size_t>(c.Row);
        auto expected = before;
        // For example, moving 254 down puts Lok254 into record 255 and also into record 0, and
        // Lok255 into 254.
        std::swap(expected[row], expected[other]);
        expected[0] = before[row]; // the exchange slot keeps the moved record
        EXPECT_EQ(Snapshot(), expected);
        EXPECT_TRUE(window->Changed());
        EXPECT_EQ(window->CurrentRecord(), c.ExpectedCurrent);
        EXPECT_EQ(List()->SelectedNumber(), c.ExpectedCurrent);
        EXPECT_EQ(Cell(c.ExpectedCurrent, 1), QString::fromStdString(before[row].Name));
    }
}

// With no row selected the operations act on record 0, the clipboard itself.
TEST_F(ManagementTest, WithNoRowSelected)
{
    struct Case {
        const char* Button;
        int RowLikeOne; // 1: the table changes as the same button on row 1 would
        int CurrentAfter;
        bool ChangedAfter;
    };
    // With no row selected, copy and paste act on record 0 itself, leaving the table unchanged but
    // still marking it changed. Cut and insert change it as they would on row 1, and Move up
    // changes nothing.
    const Case cases[] = {
        { "copyButton", 0, 0, true },
        { "pasteButton", 0, 0, true },
        { "cutButton", 1, 0, true },
        { "insertButton", 1, 0, true },
        { "moveUpButton", 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        // The same button on row 1 gives the expected table.
        std::vector<VehicleRecord> expected;
        // The expected table comes from pressing the same button on row 1 in a separate window.
        if (c.RowLikeOne) {
            OpenWindow();
            NameRecords();
            Rec(0).Name = "Ablage";
            ClickRow(1);
            Press(c.Button);
            expected = Snapshot();
        }
        OpenWindow();
        NameRecords();
        Rec(0).Name = "Ablage";
        // Shows the edited records before the snapshot and the deselection.
        window->Refresh();
        if (!c.RowLikeOne)
            expected = Snapshot();
        // With no selection, the current record is 0.
        DeselectAll();
        ASSERT_EQ(window->CurrentRecord(), 0);
        Press(c.Button);
        EXPECT_EQ(Snapshot(), expected);
        EXPECT_EQ(window->CurrentRecord(), c.CurrentAfter);
        EXPECT_EQ(List()->SelectedNumber(), 0);
        EXPECT_EQ(window->Changed(), c.ChangedAfter);
    }

    // Move down from no row: record 1 into the clipboard, table kept, row 1 current.
    OpenWindow();
    NameRecords();
    const auto before = Snapshot();
    DeselectAll();
    Press("moveDownButton");
    auto expected = before;
    expected[0] = before[1];
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_EQ(window->CurrentRecord(), 1);
    EXPECT_EQ(List()->SelectedNumber(), 1);
}

TEST_F(ManagementTest, EditorWorksOnTheCurrentRecordAndHandsBack)
{
    state->StartWindowPos = { 100, 60 };
    OpenWindow();
    NameRecords();
    bool wasDisabled = false;
    QString label;
    QPoint editorPos;
    // The second function opens the editor, here with a double click on row 5; the first runs
    // while it is open.
    const bool closed = WhileEditorOpen(
        [&](VehicleEditor& e) {
            wasDisabled = !window->isEnabled();
            label = e.findChild<QLabel*>(QStringLiteral("recordNumber"))->text();
            editorPos = e.pos();
            EXPECT_TRUE(state->EditorWindowOpen);
            // Take-over hands the record back and closes the editor.
            QTest::mouseClick(ByName<QPushButton>(&e, "takeOverButton"), Qt::LeftButton);
        },
        [&] { QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, RowPoint(5)); });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wasDisabled);
    EXPECT_EQ(label, QStringLiteral("Tfz Nr. 5"));
    // The editor opens offset from the start position: (100, 60) becomes (150, 130).
    EXPECT_EQ(editorPos, QPoint(150, 130));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(state->EditorWindowOpen);
    EXPECT_TRUE(window->Changed()) << "a take-over without changes still marks the file";
    EXPECT_EQ(window->CurrentRecord(), 5);
    EXPECT_EQ(List()->SelectedNumber(), 5);

    // With no row the editor edits the clipboard record.
    DeselectAll();
    // The edit button with no row opens the editor on record 0.
    WhileEditorOpen([&](VehicleEditor& e) { label = e.findChild<QLabel*>(QStringLiteral("recordNumber"))->text(); },
        [&] { Press("editButton"); });
    EXPECT_EQ(label, QStringLiteral("Tfz Nr. 0"));
}

// A close request (a window manager's close box) is ignored while the editor
// has the window disabled.
TEST_F(ManagementTest, ACloseRequestIsIgnoredWhileTheEditorIsOpen)
{
    OpenWindow();
    bool asked = false;
    bool stayed = false;
    WhileEditorOpen(
        [&](VehicleEditor&) {
            // close() while the editor is open must leave the window visible.
            asked = true;
            window->close();
            stayed = window->isVisible();
        },
        [&] { QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, RowPoint(1)); });
    ASSERT_TRUE(asked);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ManagementTest, OnlyTheLeftButtonMovesTheHighlight)
{
    OpenWindow();
    NameRecords();
    ClickRow(3);
    ASSERT_EQ(window->CurrentRecord(), 3);
    // Right and middle clicks, single or double, on other rows leave row 3 selected and current.
    for (const Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        QTest::mouseClick(List()->viewport(), button, {}, RowPoint(7));
        QTest::mouseDClick(List()->viewport(), button, {}, RowPoint(8));
        EXPECT_EQ(List()->SelectedNumber(), 3) << button;
        EXPECT_EQ(window->CurrentRecord(), 3) << button;
    }
}

TEST_F(ManagementTest, CellsShowABoundedPartOfLongTexts)
{
    OpenWindow();
    // A two-million-character name checks that cells cap long texts at 256 characters.
    Rec(4).Name = std::string(2'000'000, 'N');
    Rec(4).Text = std::string(300, 't');
    window->Refresh();
    EXPECT_EQ(Cell(4, 1), QString(256, QLatin1Char('N')));
    EXPECT_EQ(Cell(4, 10), QString(256, QLatin1Char('t')));
    EXPECT_EQ(Rec(4).Name.size(), 2'000'000u) << "the record keeps the whole text";
}

TEST_F(ManagementTest, AnOpenLibraryWindowIsDisabledWithItAndClosedWithIt)
{
    OpenWindow();
    // A plain widget is registered as the library window and marked open in the state.
    QWidget library;
    library.show();
    window->SetLibraryWindow(&library);
    state->LibraryWindowOpen = true;
    bool libraryDisabled = false;
    // While the editor is open the library window is disabled too, and it is enabled again
    // afterwards.
    WhileEditorOpen([&](VehicleEditor&) { libraryDisabled = !library.isEnabled(); }, [&] { Press("editButton"); });
    EXPECT_TRUE(libraryDisabled);
    EXPECT_TRUE(library.isEnabled());

    // Closing the management window also hides the library window.
    window->close();
    EXPECT_FALSE(library.isVisible());
}

TEST_F(ManagementTest, ClosingStoresThePositionAndAsksOnlyWhenChanged)
{
    OpenWindow();
    // Closing an unchanged window stores its position as the next start position, emits the closed
    // signal once and asks nothing.
    window->move(210, 170);
    window->close();
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(state->StartWindowPos, (ScreenPoint { 210, 170 }));
    EXPECT_TRUE(dialogs.Shown.empty());
    // Processing deferred deletes runs the window's posted deletion, after which the QPointer is
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window deletes itself";

    // Changed: Yes and a cancelled save dialog keep the window and its table.
    OpenWindow();
    NameRecords();
    Press("copyButton");
    // Yes to the question opens the save dialog. With no file name queued that dialog is
    // cancelled, so the window stays open with its table.
    dialogs.Answers = { Answer::Yes };
    window->close();
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("yesno"));
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[0].Text, SavePromptText);
    EXPECT_EQ(dialogs.Shown[1].Kind, QStringLiteral("save"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(Rec(1).Name, "Lok1");

    // Esc or the question's close box decides nothing: the window stays.
    dialogs.Clear();
    // Cancel answers the yes/no question as Esc or its close box would.
    dialogs.Answers = { Answer::Cancel };
    window->close();
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closedSignals, 1);

    // No closes without saving.
    dialogs.Clear();
    // No closes without a save dialog and emits the second closed signal.
    dialogs.Answers = { Answer::No };
    window->close();
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(closedSignals, 2);
}

TEST_F(ManagementTest, ResizingMovesTheListEndAndTheBottomRow)
{
    OpenWindow();
    auto* bottom = ByName(window.data(), "libraryButton");
    auto* edit = ByName(window.data(), "editButton");
    auto* bar = window->findChild<QStatusBar*>();
    int reported = 0;
    // Keeps the last height reported by the signal.
    QObject::connect(window.data(), &ManagementWindow::ClientHeightChanged, [&](int h) { reported = h; });

    // The width stays at 675. The list ends 115 above the bottom and the bottom row sits 60 above
    // it: for 960 the list is 845 high and the buttons are at 900, as 205 and 260 are for 320.
    window->resize(900, 960);
    EXPECT_EQ(window->size(), QSize(675, 960));
    EXPECT_EQ(window->List()->geometry(), QRect(10, 45, 656, 845));
    EXPECT_EQ(bottom->geometry(), QRect(640, 900, 25, 25));
    EXPECT_EQ(edit->geometry(), QRect(235, 900, 25, 25));
    EXPECT_EQ(bar->geometry().bottom(), 959);
    EXPECT_EQ(reported, 960);

    // The height is capped at 960.
    window->resize(675, 2000);
    EXPECT_EQ(window->height(), 960);
    // Sizes below the minimum give 675 by 320 and the starting layout.
    window->resize(600, 100);
    EXPECT_EQ(window->size(), QSize(675, 320));
    EXPECT_EQ(window->List()->height(), 205);
    EXPECT_EQ(edit->y(), 260);
}

} // namespace
} // namespace tvx::test
