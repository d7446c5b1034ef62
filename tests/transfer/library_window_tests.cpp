// The library window: opening a second file beside the management window,
// choosing the start record, copying records over, sizes and closing.
#include "encoding.h"
#include "library_window.h"
#include "management_fixture.h"
#include "named_controls.h"
#include "test_dir.h"
#include "vehicle_files.h"

#include <QApplication>
#include <QLineEdit>

namespace tvx::test {
namespace {

// Each test gets its own TestDir for the library files it writes. The helpers script the file
// dialog, find the visible library window and drive its list, count field and take-over button the
// way a user would.
class LibraryTest : public ManagementTest {
protected:
    // A library file whose record m is named "Bib m" with Tbes m.
    QString WriteLibraryFile(const char* name = "Bibliothek.tfz")
    {
        auto table = std::make_unique<RecordTable>();
        for (int m = 1; m <= RecordCount; ++m) {
            // SetRecordDefaults fills each record first, so only the name, Tbes and free text
            // differ from a default record. Record 0 is left as constructed, because the loop
            // starts at 1.
            SetRecordDefaults(*table, m);
            (*table)[static_cast<std::size_t>(m)].Name = "Bib " + std::to_string(m);
            (*table)[static_cast<std::size_t>(m)].Tbes = static_cast<float>(m);
            (*table)[static_cast<std::size_t>(m)].Text = "Text " + std::to_string(m);
        }
        const auto path = dir / name;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. A failed write still returns the path, and the test that opens it then
        // fails visibly.
        EXPECT_TRUE(WriteVehicleFile(path, *table));
        return FromPath(path);
    }

    LibraryWindow* Library() const
    {
        // Only a visible LibraryWindow counts. A closed window that still exists as a hidden
        // top-level widget is reported as nullptr, which is what the closing checks rely on.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* l = qobject_cast<LibraryWindow*>(w); l && l->isVisible())
                return l;
        }
        return nullptr;
    }

    LibraryWindow* OpenLibraryWith(const QString& file)
    {
        // The scripted dialog answers the next file-open with this path. The window is looked up
        // as soon as Press returns, so a failed or cancelled opening yields nullptr.
        dialogs.FileNames = { file };
        Press("libraryButton");
        return Library();
    }

    void ClickLibraryRow(int m, Qt::KeyboardModifiers modifiers = {})
    {
        RecordList* list = Library()->List();
        // Row m - 1 holds record m, so the list has no row for record 0. The row is scrolled into
        // view first, because visualItemRect of a row outside the viewport would not give a point
        // inside the list to click.
        QTreeWidgetItem* item = list->topLevelItem(m - 1);
        list->scrollToItem(item);
        // Called with Qt::ControlModifier, the click toggles the row out of the selection. The
        // take-over test uses this to leave the library with no current row, which makes the
        // cursor 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
    }

    void TakeOver(const QString& count)
    {
        // ASSERT in this void helper only leaves the helper; the calling test goes on but is
        // marked failed.
        auto* field = ByName<QLineEdit>(Library(), "countField");
        ASSERT_NE(field, nullptr);
        // An empty text is allowed: as the take-over test shows, it copies one record.
        field->setText(count);
        auto* button = ByName<QAbstractButton>(Library(), "takeOverButton");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestDir dir;
};

TEST_F(LibraryTest, OpensBesideTheManagementWindowWithItsControls)
{
    OpenWindow();
    // The library is placed at the management window's frame top-left plus (510, 8). Moving the
    // management window first makes that placement show up in the position check.
    window->move(80, 40);
    const QString file = WriteLibraryFile();
    LibraryWindow* library = OpenLibraryWith(file);
    ASSERT_NE(library, nullptr);

    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Bibliothek öffnen"));
    // The preset is the current file's name while no library path has been chosen yet. The later
    // dialog at 261 presets the last chosen path instead.
    EXPECT_EQ(dialogs.Shown[0].Preset, QStringLiteral("neue Datei.tfz"));
    EXPECT_EQ(dialogs.Shown[0].Filter, QStringLiteral("Tfz-Datei (*.tfz)|*.tfz"));

    EXPECT_EQ(library->windowTitle(), QStringLiteral("Bibliothek   Bibliothek.tfz"));
    EXPECT_EQ(library->size(), QSize(675, 295));
    EXPECT_EQ(library->pos(), window->frameGeometry().topLeft() + QPoint(510, 8));
    EXPECT_TRUE(library->windowFlags() & Qt::Tool);
    EXPECT_FALSE(library->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(state->LibraryWindowOpen);
    const ExpectedControl controls[] = {
        { "closeButton", "Bibliothek schließen", { 640, 10, 25, 25 }, nullptr },
        { "countField", "Anzahl der zu übernehmenden Datensätze", { 610, 262, 30, 20 }, nullptr },
        { "takeOverButton", "Datensätze aus Bibliothek in Datei übernehmen", { 640, 260, 25, 25 }, nullptr },
    };
    ExpectControls(library, controls);
    test::ExpectNamedControls(library);
    EXPECT_EQ(library->List()->geometry(), QRect(10, 45, 656, 205));
    EXPECT_EQ(ByName<QLineEdit>(library, "countField")->text(), QStringLiteral("1"));

    // Row 99 is record 100. Column 0 holds the number, column 1 the name and column 10 the free
    // text.
    EXPECT_EQ(library->List()->topLevelItem(99)->text(0), QStringLiteral("100"));
    EXPECT_EQ(library->List()->topLevelItem(99)->text(1), QStringLiteral("Bib 100"));
    EXPECT_EQ(library->List()->topLevelItem(99)->text(10), QStringLiteral("Text 100"));
    EXPECT_EQ(library->LibraryCursor(), 1);
    EXPECT_EQ(library->List()->SelectedNumber(), 1);
    // The library's records land in the same record table, offset by LibraryBase, so Rec reaches
    // them too.
    EXPECT_EQ(Rec(LibraryBase + 255).Name, "Bib 255");

    EXPECT_EQ(window->LibraryFileName(), file);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fahrzeuge verwalten     neue Datei.tfz"));
    EXPECT_EQ(window->CurrentFileName(), QStringLiteral("neue Datei.tfz"));
    EXPECT_FALSE(window->Changed());
}

TEST_F(LibraryTest, TakeOverFollowsTheCursorAndTargetRules)
{
    OpenWindow();
    NameRecords();
    ASSERT_NE(OpenLibraryWith(WriteLibraryFile()), nullptr);

    // Library 250..255 over records 10..15; both positions stay behind them.
    ClickLibraryRow(250);
    ClickRow(10);
    // Count 20 from library row 250 reaches only row 255, so 6 records go over 10..15. The cursor
    // stops on 255, the last row, and the current record moves on to 16, one past the last copied.
    TakeOver(QStringLiteral("20"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Rec(10 + i).Name, "Bib " + std::to_string(250 + i));
    EXPECT_EQ(Rec(10).Text, "Text 250");
    EXPECT_EQ(Rec(16).Name, "Lok16");
    EXPECT_EQ(Library()->LibraryCursor(), 255);
    EXPECT_EQ(Library()->List()->SelectedNumber(), 255);
    EXPECT_EQ(window->CurrentRecord(), 16);
    EXPECT_EQ(List()->SelectedNumber(), 16);
    EXPECT_EQ(Cell(15, 1), QStringLiteral("Bib 255")) << "the list is refreshed";
    EXPECT_TRUE(window->Changed());

    // An empty count copies one record, from where the last one stopped.
    window->SetChanged(false);
    ClickLibraryRow(1);
    ClickRow(254);
    // Library 1 goes over 254; the cursor moves to 2 and the target to 255. The next count of 5
    // then copies only library 2, because the file ends at 255. That leaves the cursor on 3 and
    // the current record on 255.
    TakeOver(QString());
    EXPECT_EQ(Rec(254).Name, "Bib 1");
    EXPECT_EQ(Rec(255).Name, "Lok255");
    TakeOver(QStringLiteral("5"));
    EXPECT_EQ(Rec(255).Name, "Bib 2");
    EXPECT_EQ(window->CurrentRecord(), 255);
    EXPECT_EQ(Library()->LibraryCursor(), 3);
    EXPECT_TRUE(window->Changed());

    // No library row, or no current record: nothing is copied.
    const auto before = Snapshot();
    window->SetChanged(false);
    // Ctrl-clicking the selected row 3 deselects it, so the cursor becomes 0 and the take-over
    // that follows copies nothing.
    ClickLibraryRow(3, Qt::ControlModifier);
    EXPECT_EQ(Library()->LibraryCursor(), 0);
    TakeOver(QStringLiteral("3"));
    ClickLibraryRow(3);
    // With a library row selected again but no current record in the management window, the
    // take-over copies nothing. The snapshot comparison covers both the clipboard and every
    // record.
    DeselectAll();
    TakeOver(QStringLiteral("3"));
    EXPECT_EQ(Snapshot(), before) << "neither the clipboard nor any record changed";
    EXPECT_FALSE(window->Changed());
    EXPECT_EQ(window->CurrentRecord(), 0);
    EXPECT_EQ(Library()->LibraryCursor(), 3);
}

TEST_F(LibraryTest, ResizingChangesOnlyTheHeight)
{
    OpenWindow();
    LibraryWindow* library = OpenLibraryWith(WriteLibraryFile());
    ASSERT_NE(library, nullptr);
    // The width stays pinned at 675; the 665 pixels of extra height go to the list and move the
    // bottom controls. For example, 205 + 665 = 870 for the list, and 262 + 665 = 927 for the
    // count field.
    library->resize(900, 960);
    EXPECT_EQ(library->size(), QSize(675, 960));
    EXPECT_EQ(library->List()->geometry(), QRect(10, 45, 656, 870));
    EXPECT_EQ(ByName(library, "countField")->geometry(), QRect(610, 927, 30, 20));
    EXPECT_EQ(ByName(library, "takeOverButton")->geometry(), QRect(640, 925, 25, 25));
    // 100 is below the minimum, so the height clamps back to 295 and the list to 205.
    library->resize(675, 100);
    EXPECT_EQ(library->height(), 295);
    EXPECT_EQ(library->List()->height(), 205);
}

TEST_F(LibraryTest, OpeningAndClosing)
{
    OpenWindow();
    const QString file = WriteLibraryFile();

    // Cancelled dialog: no window.
    Press("libraryButton");
    EXPECT_EQ(Library(), nullptr);
    EXPECT_FALSE(state->LibraryWindowOpen);

    // A file that cannot be read: the warning, no window, its path kept.
    const QString missing = FromPath(dir / "fehlt.tfz");
    // No file was ever written at this path, so reading it fails.
    EXPECT_EQ(OpenLibraryWith(missing), nullptr);
    EXPECT_EQ(dialogs.Shown.back().Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown.back().Text, FileNotOpenedText());
    EXPECT_EQ(window->LibraryFileName(), missing);
    EXPECT_FALSE(state->LibraryWindowOpen);

    // The close button.
    ASSERT_NE(OpenLibraryWith(file), nullptr);
    EXPECT_EQ(dialogs.Shown.back().Preset, missing) << "the last chosen path is the default";
    QTest::mouseClick(ByName<QAbstractButton>(Library(), "closeButton"), Qt::LeftButton);
    EXPECT_EQ(Library(), nullptr);
    EXPECT_FALSE(state->LibraryWindowOpen);
    // Closing the window leaves the loaded library records in the table.
    EXPECT_EQ(Rec(LibraryBase + 1).Name, "Bib 1") << "the records stay";

    // A new opening closes the open window before its dialog, even if cancelled.
    ASSERT_NE(OpenLibraryWith(file), nullptr);
    bool openDuringDialog = true;
    // OnShow runs while the dialog is up. It records whether a library window or the open flag
    // still existed at that moment.
    dialogs.OnShow = [&](const ShownDialog&) { openDuringDialog = Library() != nullptr || state->LibraryWindowOpen; };
    Press("libraryButton");
    dialogs.OnShow = nullptr;
    EXPECT_FALSE(openDuringDialog);
    EXPECT_EQ(Library(), nullptr);

    // Closing the management window closes the library.
    ASSERT_NE(OpenLibraryWith(file), nullptr);
    window->close();
    EXPECT_EQ(Library(), nullptr);
    EXPECT_FALSE(state->LibraryWindowOpen);
}

TEST_F(LibraryTest, TheEditorDisablesTheLibraryWindow)
{
    OpenWindow();
    LibraryWindow* library = OpenLibraryWith(WriteLibraryFile());
    ASSERT_NE(library, nullptr);
    bool disabled = false;
    // WhileEditorOpen runs the first callable while the editor opened by the second is showing.
    // The library must be disabled then and enabled again once the editor has closed.
    WhileEditorOpen([&](VehicleEditor&) { disabled = !library->isEnabled(); }, [&] { Press("editButton"); });
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(library->isEnabled());
}

} // namespace
} // namespace tvx::test
