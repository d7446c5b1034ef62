/*
 * Drives the vehicle management window's file buttons (new, open, save, save as and export)
 * through the fixture's scripted dialogs. It then checks what each button leaves behind: the
 * table, the changed flag, the window title, the current file name and the files in a temporary
 * folder. Each test queues answers and file names on dialogs before pressing a button. It then
 * reads dialogs.Shown to see which questions, file dialogs and messages appeared, and in what
 * order. Every path comes from the fixture's QTemporaryDir through PathOf, and gtest builds a new
 * fixture per test, so files written by one test never reach another.
 */
#include "management_fixture.h"

#include "encoding.h"
#include "vehicle_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tvx::test {
namespace {

// Window title prefix: the tests append the current file's base name to it, so the trailing spaces
// are part of every expected title.
const QString Title = QStringLiteral("Fahrzeuge verwalten     ");
// Filter in description|pattern form, expected on both the open and the save-as dialog.
const QString Filter = QStringLiteral("Tfz-Datei (*.tfz)|*.tfz");

class ManagementFilesTest : public ManagementTest {
protected:
    void SetUp() override
    {
        // The base setup runs first. The test then stops at once if the temporary folder could not
        // be created, since every path below lies inside it.
        ManagementTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Only builds a path inside the temporary folder; nothing is created on disk.
    QString PathOf(const QString& name) const { return dir.filePath(name); }
    // A path whose folder does not exist: every write there fails.
    QString Unwritable() const { return dir.filePath(QStringLiteral("fehlt/Loks.tfz")); }

    // Opens a window whose table differs from its (new) file.
    void OpenChanged()
    {
        OpenWindow();
        NameRecords();
        // Copy marks the window changed (see CopyAndPasteGoThroughTheClipboard) without touching
        // any table row, so the table stays exactly as NameRecords left it.
        Press("copyButton");
        ASSERT_TRUE(window->Changed());
        // Forgets the copy's dialogs, so a test's checks on Shown start at index 0 with the
        // dialogs its own button opens.
        dialogs.Clear();
    }

    // Removed together with everything the tests wrote in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ManagementFilesTest, SavePromptBeforeNew)
{
    // One row per answer to the save question that New asks; TableReset and FileWritten are the
    // expected outcome of that answer.
    struct Case {
        const char* What;
        Answer Reply;
        QString SaveAs; // empty: the save dialog is cancelled
        bool TableReset;
        bool FileWritten;
    };
    const Case cases[] = {
        { "cancel", Answer::Cancel, {}, false, false },
        { "no", Answer::No, {}, true, false },
        { "yes, saved", Answer::Yes, QStringLiteral("a.tfz"), true, true },
        // Nothing saved: discarding the changes would lose them.
        { "yes, dialog cancelled", Answer::Yes, {}, false, false },
        { "yes, save failed", Answer::Yes, QStringLiteral("fehlt/a.tfz"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Removed first, so FileWritten reflects only what this case wrote.
        QFile::remove(PathOf(QStringLiteral("a.tfz")));
        OpenChanged();
        dialogs.Answers = { c.Reply };
        // With no file name queued, the save dialog counts as cancelled (see the SaveAs field).
        if (!c.SaveAs.isEmpty())
            dialogs.FileNames = { PathOf(c.SaveAs) };
        Press("newButton");

        // The question always comes first; after a Yes the save dialog follows it, so Shown may
        // hold more than one entry.
        ASSERT_FALSE(dialogs.Shown.empty());
        EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("yesnocancel"));
        EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
        EXPECT_EQ(dialogs.Shown[0].Text, SavePromptText);
        // Record 5 was named by NameRecords, so it has the empty name only if New replaced the
        // table; the changed flag must then be the opposite of TableReset.
        EXPECT_EQ(Rec(5).Name == EmptyRecordName, c.TableReset);
        EXPECT_EQ(window->Changed(), !c.TableReset);
        EXPECT_EQ(QFile::exists(PathOf(QStringLiteral("a.tfz"))), c.FileWritten);
        if (c.TableReset) {
            EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("neue Datei.tfz"));
            EXPECT_EQ(window->CurrentFileName(), QStringLiteral("neue Datei.tfz"));
            // Characters 21 to 28 of the summary hold the clipboard name: 3 spaces, the
            // 15-character label and 3 more spaces come before it, and an empty name is eight
            // dashes.
            EXPECT_EQ(Summary().mid(21, 8), QStringLiteral("--------")) << "the clipboard is reset too";
        }
    }

    // Unchanged: no question at all.
    OpenWindow();
    // An unchanged window: New resets without showing any dialog.
    dialogs.Clear();
    Press("newButton");
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(ManagementFilesTest, SaveAsThenOpenRoundTrip)
{
    OpenWindow();
    NameRecords();
    // Non-default mode, voltage and a non-ASCII text in one record, so the round trip covers
    // number fields and text encoding.
    Rec(3).Mode = 3;
    Rec(3).Umax = 14.5f;
    Rec(3).Text = "Gr\xfcn"; // Windows-1252
    const QString file = PathOf(QStringLiteral("Loks.tfz"));
    dialogs.FileNames = { file };
    // Save as shows one dialog, preset to the unsaved file's default name; afterwards the title
    // shows the chosen base name and the flag is cleared.
    Press("saveAsButton");
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Tfz-Datei speichern"));
    EXPECT_EQ(dialogs.Shown[0].Preset, QStringLiteral("neue Datei.tfz"));
    EXPECT_EQ(dialogs.Shown[0].Filter, Filter);
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("Loks.tfz"));
    EXPECT_FALSE(window->Changed());
    // The table as written, compared with what Open reads back.
    const auto saved = Snapshot();

    // New resets record 3, so a matching record after Open can only come from the file.
    Press("newButton");
    EXPECT_EQ(Rec(3), DefaultRecord());
    dialogs.Clear();
    dialogs.FileNames = { file };
    Press("openButton");
    // Only the open dialog appears: New left an unchanged table, so no save question precedes it.
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Tfz-Datei öffnen"));
    EXPECT_EQ(dialogs.Shown[0].Filter, Filter);
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("Loks.tfz"));
    // The current file name is the full path, while the title shows only the base name.
    EXPECT_EQ(window->CurrentFileName(), file);
    EXPECT_EQ(Rec(3), saved[3]);
    // Umax is shown with one decimal and a V, 14.5 as 14.5V.
    EXPECT_EQ(Cell(3, 3), QStringLiteral("14.5V"));
    EXPECT_EQ(Cell(3, 10), QString::fromUtf8("Grün"));
    EXPECT_FALSE(window->Changed());

    // Save without a dialog goes to the same file.
    Rec(3).Name = "E94";
    // Copy marks the table changed; the rename above is what Save must write.
    Press("copyButton");
    dialogs.Clear();
    // With a file name from the earlier Open, Save writes directly and asks nothing.
    Press("saveButton");
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_FALSE(window->Changed());
    RecordTable reread {};
    // Reads the saved file back without going through the window.
    ASSERT_TRUE(ReadVehicleFile(ToPath(file), reread, 1));
    EXPECT_EQ(reread[3].Name, "E94");
}

TEST_F(ManagementFilesTest, FailedSaveKeepsTitleAndFlag)
{
    OpenChanged();
    // The chosen path lies in a folder that does not exist, so the write fails: Shown holds the
    // save dialog and then a warning.
    dialogs.FileNames = { Unwritable() };
    Press("saveAsButton");
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1].Kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.Shown[1].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[1].Text, FileNotSavedText());
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("neue Datei.tfz"));
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(window->CurrentFileName(), Unwritable()) << "the chosen path is kept for the next try";

    dialogs.Clear();
    // Save reuses the kept path without a dialog, fails the same way and shows only the warning.
    Press("saveButton");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList { FileNotSavedText() });
    EXPECT_TRUE(window->Changed());
}

TEST_F(ManagementFilesTest, OpenFailureAndCancel)
{
    OpenChanged();
    const auto before = Snapshot();
    // No answers the save question that the changed table raises, letting Open go on to its file
    // dialog.
    dialogs.Answers = { Answer::No };
    Press("openButton"); // dialog cancelled: nothing happens
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(window->Changed());

    // A failed Open keeps the file name too, so that a later Save cannot
    // write this table over the file that could not be read.
    const QString previousName = window->CurrentFileName();
    // Two ways for reading to fail: a file that does not exist, and a folder carrying the vehicle
    // file extension.
    for (const QString& name : { QStringLiteral("gibtsnicht.tfz"), QStringLiteral("Ordner.tfz") }) {
        QDir(dir.path()).mkdir(QStringLiteral("Ordner.tfz"));
        dialogs.Clear();
        dialogs.Answers = { Answer::No };
        dialogs.FileNames = { PathOf(name) };
        Press("openButton");
        EXPECT_EQ(dialogs.MessageTexts().last(), FileNotOpenedText());
        // The warning is the last dialog, after the save question and the open dialog.
        EXPECT_EQ(dialogs.Shown.back().Title, QStringLiteral("Warnung"));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("neue Datei.tfz"));
        EXPECT_EQ(window->CurrentFileName(), previousName);
        EXPECT_TRUE(window->Changed()) << "the table still holds the changes";
    }
}

TEST_F(ManagementFilesTest, SaveOfANeverSavedFileLandsInTheWorkingDirectory)
{
    // The working directory is switched to the temporary folder, so that the default name, which
    // has no folder, resolves there.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OpenChanged();
    // A file that was never saved is written under its default name without a save dialog.
    Press("saveButton");
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("neue Datei.tfz"))));
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("neue Datei.tfz"));
    EXPECT_FALSE(window->Changed());
    // Restored so later tests resolve relative paths as before.
    QDir::setCurrent(previous);
}

TEST_F(ManagementFilesTest, ExportReportsThePathAndNeverReplacesTheVehicleFile)
{
    OpenWindow();
    NameRecords();
    // Saves as Loks.tfz, then renames record 1 and marks the table changed, so the export holds
    // unsaved content.
    dialogs.FileNames = { PathOf(QStringLiteral("Loks.tfz")) };
    Press("saveAsButton");
    Rec(1).Name = "danach";
    Press("copyButton");
    dialogs.Clear();

    // Export writes next to the vehicle file, with .tfz replaced by .txt, and shows one message
    // naming that path.
    Press("exportButton");
    const QString exported = PathOf(QStringLiteral("Loks.txt"));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Meldung"));
    EXPECT_EQ(dialogs.Shown[0].Text, FileExportedText(exported));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.size(), 257); // 256 lines, each ending in CR LF
    // One line comes before record 1's row. Fields are tab-separated, and the default Umax appears
    // with a decimal comma as 12,0, unlike the list's 12.0V.
    EXPECT_TRUE(lines[1].startsWith("danach\t1\t12,0\t"));
    EXPECT_TRUE(window->Changed()) << "exporting is not saving";
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("Loks.tfz"));

    // A vehicle file named *.txt would be its own export.
    dialogs.FileNames = { PathOf(QStringLiteral("Liste.txt")) };
    // Saving as Liste.txt makes the export target, the same base name with .txt, the vehicle file
    // itself.
    Press("saveAsButton");
    QFile vehicleFile(PathOf(QStringLiteral("Liste.txt")));
    ASSERT_TRUE(vehicleFile.open(QIODevice::ReadOnly));
    const QByteArray saved = vehicleFile.readAll();
    vehicleFile.close();
    dialogs.Clear();
    // Export refuses with a warning, and the vehicle file keeps the exact bytes it was saved with.
    Press("exportButton");
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs.Shown[0].Text, FileNotExportedText());
    ASSERT_TRUE(vehicleFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(vehicleFile.readAll(), saved);
}

TEST_F(ManagementFilesTest, AnExportTableOpensAsANewChangedFileWithOneMessage)
{
    OpenWindow();
    NameRecords();
    Rec(2).Mode = 3;
    Rec(2).Umax = 14.5f;
    dialogs.FileNames = { PathOf(QStringLiteral("Loks.tfz")) };
    // Save as sets the name from which Export derives Loks.txt.
    Press("saveAsButton");
    Press("exportButton");
    // Edited as in a spreadsheet: record 2's Umax raised beyond the limit.
    QFile table(PathOf(QStringLiteral("Loks.txt")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QByteArray bytes = table.readAll();
    table.close();
    // Record 2's row is edited in the exported file: its Umax field, written as 14,5, becomes 20.
    bytes.replace("Lok2\t3\t14,5\t", "Lok2\t3\t20\t");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write(bytes);
    table.close();
    // The table as exported, apart from that edit; New then empties it, so every record checked
    // below must come from the table file.
    const auto saved = Snapshot();
    Press("newButton");

    dialogs.Clear();
    dialogs.FileNames = { PathOf(QStringLiteral("Loks.txt")) };
    Press("openButton");
    // The open dialog and then one warning that collects the notes; no save question comes first,
    // since New left the table unchanged.
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Filter, Filter);
    // The export table format is offered as a further filter beside the vehicle file filter.
    EXPECT_EQ(dialogs.MoreFilters, QStringList { QStringLiteral("Exporttabelle (*.txt *.csv)|*.txt *.csv") });
    EXPECT_EQ(dialogs.Shown[1].Title, QStringLiteral("Warnung"));
    // The note points at the spreadsheet cell: record 2 is row 3 because one line precedes record
    // 1, and Umax is the third field, column C.
    EXPECT_EQ(dialogs.Shown[1].Text,
        TableNotesMessageText(PathOf(QStringLiteral("Loks.txt")),
            QString::fromUtf8("Zeile 3, Spalte C (Umax): „20“ wurde zu 16,0: Die Maximal-Spannung wurde korrigiert!")));
    // Every other record comes back exactly as exported.
    for (int n = 1; n <= RecordCount; ++n) {
        if (n != 2) {
            ASSERT_EQ(Rec(n), saved[static_cast<std::size_t>(n)]) << n;
        }
    }
    EXPECT_EQ(Rec(2).Umax, 16.0f);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("16.0V"));
    // A new file that is not saved yet: Save cannot replace Loks.tfz unasked,
    // and closing asks first.
    EXPECT_EQ(window->windowTitle(), Title + QStringLiteral("neue Datei.tfz"));
    EXPECT_TRUE(window->Changed());

    // A table that cannot be read changes nothing.
    QDir(dir.path()).mkdir(QStringLiteral("Ordner.txt"));
    // The imported table, which the failed Open below must leave as it is.
    const auto opened = Snapshot();
    dialogs.Clear();
    // No answers the save question for the imported, changed table.
    dialogs.Answers = { Answer::No };
    dialogs.FileNames = { PathOf(QStringLiteral("Ordner.txt")) };
    Press("openButton");
    EXPECT_EQ(dialogs.MessageTexts().last(), FileNotOpenedText());
    EXPECT_EQ(Snapshot(), opened);
}

} // namespace
} // namespace tvx::test
