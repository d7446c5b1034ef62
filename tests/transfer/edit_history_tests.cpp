// Undo and redo over every kind of change to the file table (the editor,
// the record buttons, the library take-over, a sort, a Download from
// tvxsim): after each step back and forth the whole table and the changed
// flag are what they were.
#include "encoding.h"
#include "library_window.h"
#include "management_fixture.h"
#include "vehicle_editor.h"
#include "vehicle_files.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QUndoStack>

#include <functional>

namespace tvx::test {
namespace {

class EditHistoryTest : public ManagementOnSimTest {
protected:
    // Records 1..255, the clipboard left out: it is no part of the history.
    std::vector<VehicleRecord> FileTable() const
    {
        return std::vector<VehicleRecord>(state->Records.begin() + 1, state->Records.begin() + RecordCount + 1);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
        QTest::keyClick(window.data(), key, modifiers);
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }

    void EditName(int row, const QString& name)
    {
        ClickRow(row);
        WhileEditorOpen(
            [&](VehicleEditor& e) {
                auto* field = ByName<QLineEdit>(&e, "nameField");
                field->selectAll();
                QTest::keyClicks(field, name);
                QTest::mouseClick(ByName<QPushButton>(&e, "takeOverButton"), Qt::LeftButton);
            },
            [&] { Press("editButton"); });
    }

    // A library whose record m is "Bib m", opened beside the window.
    LibraryWindow* OpenLibrary()
    {
        auto table = std::make_unique<RecordTable>();
        for (int m = 1; m <= RecordCount; ++m) {
            SetRecordDefaults(*table, m);
            (*table)[static_cast<std::size_t>(m)].Name = "Bib " + std::to_string(m);
        }
        const auto path = work / "Bibliothek.tfz";
        EXPECT_TRUE(WriteVehicleFile(path, *table));
        dialogs.FileNames = { FromPath(path) };
        Press("libraryButton");
        return window->findChild<LibraryWindow*>();
    }
};

TEST_F(EditHistoryTest, EveryKindOfChangeIsOneStepBackAndForth)
{
    ASSERT_TRUE(StartSim());
    OpenWindow();
    NameRecords();
    window->SetChanged(false);
    LibraryWindow* library = OpenLibrary();
    ASSERT_NE(library, nullptr);

    struct Change {
        const char* Label;
        std::function<void()> Make;
    };
    const Change changes[] = {
        { "editor", [&] { EditName(5, QStringLiteral("Neu")); } },
        { "cut",
            [&] {
                ClickRow(10);
                Press("cutButton");
            } },
        { "paste",
            [&] {
                ClickRow(20);
                Press("pasteButton");
            } },
        { "insert",
            [&] {
                ClickRow(30);
                Press("insertButton");
            } },
        { "move up",
            [&] {
                ClickRow(40);
                Press("moveUpButton");
            } },
        { "move down",
            [&] {
                ClickRow(50);
                Press("moveDownButton");
            } },
        { "library take-over",
            [&] {
                ClickRow(60);
                library->findChild<QLineEdit*>(QStringLiteral("countField"))->setText(QStringLiteral("3"));
                library->TakeOver();
            } },
        { "sort", [&] { window->findChild<QAction*>(QStringLiteral("sortByNumberAction"))->trigger(); } },
        { "download",
            [&] {
                dialogs.Answers = { Answer::No }; // the save question before the Download
                Press("downloadButton");
            } },
    };

    std::vector<std::vector<VehicleRecord>> tables { FileTable() };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.Label);
        c.Make();
        EXPECT_NE(FileTable(), tables.back());
        EXPECT_EQ(window->History()->count(), static_cast<int>(tables.size())) << "one step";
        EXPECT_TRUE(window->Changed());
        tables.push_back(FileTable());
    }
    EXPECT_EQ(FileRecord(state->Records, 1).Name, "--------") << "the last step is the Download";

    // Everything back, one step at a time, to the table as it was saved.
    for (std::size_t i = tables.size() - 1; i > 0; --i) {
        SCOPED_TRACE(std::string("undo ") + changes[i - 1].Label);
        Undo();
        EXPECT_EQ(FileTable(), tables[i - 1]);
        EXPECT_EQ(window->Changed(), i - 1 > 0);
    }
    Undo();
    EXPECT_EQ(FileTable(), tables[0]) << "nothing further back";

    // Half of it again; saved there, the flag follows the saved step.
    const std::size_t half = tables.size() / 2;
    for (std::size_t i = 1; i <= half; ++i) {
        SCOPED_TRACE(std::string("redo ") + changes[i - 1].Label);
        Redo();
        EXPECT_EQ(FileTable(), tables[i]);
        EXPECT_TRUE(window->Changed());
    }
    dialogs.FileNames = { FromPath(work / "Mitte.tfz") };
    Press("saveAsButton");
    EXPECT_FALSE(window->Changed());
    Undo();
    EXPECT_EQ(FileTable(), tables[half - 1]);
    EXPECT_TRUE(window->Changed());
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FileTable(), tables[half]);
    EXPECT_FALSE(window->Changed()) << "back at the saved step";

    // Copy changes no record: no step, but the file counts as changed.
    Press("copyButton");
    EXPECT_EQ(window->History()->index(), static_cast<int>(half));
    EXPECT_TRUE(window->Changed());

    // A new change drops what could have been redone.
    ClickRow(3);
    Press("cutButton");
    EXPECT_FALSE(window->History()->canRedo());
    const auto afterCut = FileTable();
    Redo();
    EXPECT_EQ(FileTable(), afterCut);

    // New starts a fresh history.
    dialogs.Answers = { Answer::No };
    Press("newButton");
    EXPECT_FALSE(window->History()->canUndo());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("undoAction"))->isEnabled());
    EXPECT_FALSE(window->Changed());
}

// The library window's keys reach the file's history too.
TEST_F(EditHistoryTest, CtrlZInTheLibraryWindowTakesTheTakeOverBack)
{
    OpenWindow();
    NameRecords();
    window->SetChanged(false);
    const auto before = FileTable();
    LibraryWindow* library = OpenLibrary();
    ASSERT_NE(library, nullptr);
    ClickRow(7);
    library->TakeOver();
    EXPECT_EQ(Rec(7).Name, "Bib 1");
    library->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(library));
    QTest::keyClick(library->List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FileTable(), before);
    EXPECT_FALSE(window->Changed());
    EXPECT_EQ(window->CurrentRecord(), 7);
}

} // namespace
} // namespace tvx::test
