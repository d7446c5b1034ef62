// Finding a vehicle with Ctrl+F and F3, and sorting from the list's menu,
// over a prepared file, through the window's keys and menu.
#include "management_fixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QUndoStack>

namespace tvx::test {
namespace {

// Adds keyboard input, the status bar note and the list's context menu to the management fixture.
class FindSortTest : public ManagementTest {
protected:
    // Records 1..6 named, the rest empty; the window active, so that its keys work.
    void OpenPrepared()
    {
        OpenWindow();
        // A case-insensitive search for br hits records 2, 4 and 6; record 3's dashed name ends up
        // after all the others when sorted by name.
        const char* names[] = { "V 200", "BR 110", "--------", "br 18",
            "K\xF6"
            "f",
            "BR 01" };
        for (int n = 1; n <= 6; ++n)
            Rec(n).Name = names[n - 1];
        // A non-default mode on record 5 shows whether whole records move with their names when
        // sorting.
        Rec(5).Mode = 3;
        // Shows the edited records in the list.
        window->Refresh();
        window->activateWindow();
        // Shortcuts reach the window only once it is active, so the test stops here if activation
        // fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window.data(), key, modifiers); }
    QString Note() const { return window->findChild<QStatusBar*>()->currentMessage(); }

    QMenu* OpenListMenu()
    {
        // A mouse context-menu event at row 2 goes straight to the list's viewport; the menu is
        // then found by object name, and findChild gives null if none was built.
        const QPoint at = RowPoint(2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(List()->viewport(), &event);
        return window->findChild<QMenu*>(QStringLiteral("listMenu"));
    }
};

TEST_F(FindSortTest, CtrlFFindsTheNextMatchAndF3GoesOnRoundTheList)
{
    OpenPrepared();
    int stops = 0;
    // Counts calls to the stop-every-train hook, which Esc must trigger exactly once.
    state->StopEveryTrain = [&stops] { ++stops; };

    // Ctrl+F asks for the text through one text dialog. br matches BR 110 in record 2 first,
    // ignoring case, because record 1's name does not contain it.
    dialogs.Texts = { QStringLiteral("br") };
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("text"));
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fahrzeug suchen"));
    EXPECT_EQ(window->CurrentRecord(), 2);
    EXPECT_EQ(List()->SelectedNumber(), 2);

    // F3 goes on after the current record: 2, then 4, then 6, then round past row 255 back to 2,
    // with a note in the status bar.
    Key(Qt::Key_F3);
    EXPECT_EQ(window->CurrentRecord(), 4);
    Key(Qt::Key_F3);
    EXPECT_EQ(window->CurrentRecord(), 6);
    Key(Qt::Key_F3);
    EXPECT_EQ(window->CurrentRecord(), 2) << "round past the last row";
    EXPECT_EQ(Note(), QStringLiteral("Weiter von oben: Nr. 2"));
    EXPECT_EQ(dialogs.Shown.size(), 1u) << "F3 asks nothing once there is a search";

    // The last search is offered again; nothing found: a word in the status
    // bar, no message, and the row stays.
    dialogs.Clear();
    dialogs.Texts = { QStringLiteral("Lok") };
    Key(Qt::Key_F, Qt::ControlModifier);
    // The question is preset with the previous search text.
    EXPECT_EQ(dialogs.Shown.at(0).Preset, QStringLiteral("br"));
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(Note(), QStringLiteral("Nicht gefunden: Lok"));
    EXPECT_EQ(window->CurrentRecord(), 2);

    // A number finds its record; Cancel changes nothing.
    dialogs.Texts = { QStringLiteral("5") };
    // A text that is a record number selects that record.
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->CurrentRecord(), 5);
    // A nullopt reply stands for a cancelled text dialog.
    dialogs.Texts = { std::nullopt };
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->CurrentRecord(), 5);

    EXPECT_FALSE(window->Changed()) << "finding changes no record";
    Key(Qt::Key_Escape);
    EXPECT_EQ(stops, 1) << "Esc still stops every train";
}

TEST_F(FindSortTest, F3BeforeAnySearchAsksFirst)
{
    OpenPrepared();
    // With no previous search, F3 opens the question itself and then finds record 5 from the given
    // text.
    dialogs.Texts = { QStringLiteral("k\xF6") };
    Key(Qt::Key_F3);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(window->CurrentRecord(), 5);
}

TEST_F(FindSortTest, TheListMenuSortsAsOneStepThatCtrlZTakesBack)
{
    OpenPrepared();
    // Record 1 is current before sorting, to check that the current record follows its vehicle.
    ClickRow(1); // V 200
    const auto before = Snapshot();

    QMenu* menu = OpenListMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    // Separators are listed as | so that the menu's groups are checked together with the item
    // order.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(texts,
        QStringList({ QStringLiteral("Rückgängig"), QStringLiteral("Wiederholen"), QStringLiteral("|"),
            QStringLiteral("Fahrzeug suchen..."), QStringLiteral("Weitersuchen"), QStringLiteral("|"),
            QStringLiteral("Nach Name sortieren"), QStringLiteral("Nach Nummer im Namen sortieren"),
            QStringLiteral("Nach Mode sortieren"), QStringLiteral("Leere Datensätze ans Ende") }));
    auto* byName = window->findChild<QAction*>(QStringLiteral("sortByNameAction"));
    ASSERT_NE(byName, nullptr);
    // The sort action carries an explanatory tooltip, and the menu is set to show tooltips.
    EXPECT_TRUE(byName->toolTip().contains(QStringLiteral("Fahrzeugnummer im TVX")));
    EXPECT_TRUE(menu->toolTipsVisible());
    // Sorts through the action itself rather than a click on the menu.
    byName->trigger();
    // Esc closes the menu and, as everywhere in the window, stops every train.
    int stops = 0;
    state->StopEveryTrain = [&stops] { ++stops; };
    // QPointer turns null if the menu is deleted, so the check below accepts a menu that is either
    // hidden or gone.
    QPointer<QMenu> open = menu;
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(!open || !open->isVisible());

    // Name order ignoring case, with the dashed name last; V 200, current as record 1 before, is
    // now record 5.
    const char* sorted[] = { "BR 01", "br 18", "BR 110",
        "K\xF6"
        "f",
        "V 200", "--------" };
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Rec(n).Name, sorted[n - 1]) << n;
    EXPECT_EQ(Rec(4).Mode, 3) << "whole records move";
    EXPECT_EQ(Cell(1, 1), QStringLiteral("BR 01"));
    EXPECT_EQ(window->CurrentRecord(), 5) << "the current record follows its vehicle";
    EXPECT_TRUE(window->Changed());
    // The whole sort is a single undo step.
    EXPECT_EQ(window->History()->count(), 1);

    // In order already: no step, a word instead.
    byName->trigger();
    EXPECT_EQ(window->History()->count(), 1);
    EXPECT_EQ(Note(), QStringLiteral("Schon in dieser Reihenfolge"));

    // Ctrl+Z restores the earlier order and the current record, and clears the changed flag, as
    // before the sort.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(window->CurrentRecord(), 1);
    EXPECT_FALSE(window->Changed());
    EXPECT_EQ(Note(), QStringLiteral("Zurückgenommen: Nach Name sortieren"));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("redoAction"))->text(),
        QStringLiteral("Wiederholen: Nach Name sortieren"));

    // Ctrl+Shift+Z redoes the sort and marks the table changed again.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Rec(1).Name, "BR 01");
    EXPECT_TRUE(window->Changed());
    EXPECT_TRUE(window->findChild<QStatusBar*>()->toolTip().contains(QStringLiteral("Nach Name sortieren")));
}

} // namespace
} // namespace tvx::test
