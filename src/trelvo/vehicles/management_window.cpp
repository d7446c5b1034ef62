/*
 * The main window for editing a vehicle file: a list of the file records of the shared table,
 * buttons for file, record and transfer actions, and an undo history. Every record edit runs
 * through ChangeRecords. It snapshots the records and the current record, runs the change, and
 * pushes a RecordStepCommand when anything differs. When nothing differs but the action counts, it
 * only marks the document changed. The history's clean state feeds the document's saved step, and
 * the document decides whether New, Open, Download and closing first ask about unsaved changes.
 */
#include "management_window.h"

#include "assets.h"
#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "library_window.h"
#include "messages.h"
#include "picture_button.h"
#include "record_list.h"
#include "record_order.h"
#include "record_printing.h"
#include "record_table_edits.h"
#include "record_table_step.h"
#include "stop_key.h"
#include "transfer_window.h"
#include "trelvo_state.h"
#include "vehicle_editor.h"
#include "vehicle_files.h"
#include "window_flags.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QUndoCommand>
#include <QUndoStack>

namespace tvx {

namespace {

const QString TitlePrefix = QStringLiteral("Fahrzeuge verwalten     ");
const QString NewFileName = QString::fromLatin1(NewVehicleFileName);
const QString FileFilter = QStringLiteral("Tfz-Datei (*.tfz)|*.tfz");
// What "Datei exportieren" writes, as a spreadsheet program saves it back.
const QString TableFilter = QStringLiteral("Exporttabelle (*.txt *.csv)|*.txt *.csv");
// The lines of corrections one message lists before it counts the rest.
constexpr std::size_t TableNotesShown = 30;

constexpr int ListTop = 45;
// Gaps are measured from the client's bottom edge. resizeEvent uses the same values to keep the
// list, the bottom buttons and the status bar in place.
constexpr int ListBottomGap = 115; // list height = client height - 115
constexpr int BottomRowGap = 60; // bottom buttons at y = client height - 60
constexpr int StatusBarHeight = 22;

PictureButton* AddButton(QWidget* window, const char* name, int x, int y, const char* picture, const char* tip)
{
    // Every button is 25 by 25 pixels. Names are read as Latin-1, while pictures and tips are read
    // as UTF-8 because several carry umlauts.
    return MakePictureButton(
        window, QString::fromLatin1(name), QRect(x, y, 25, 25), QString::fromUtf8(picture), QString::fromUtf8(tip));
}

// How long a note in the status bar covers the clipboard summary.
constexpr int NoteMs = 4000;

const QString SortTip = QStringLiteral("Ordnet die Datensätze neu. Die Nummer eines Datensatzes ist die "
                                       "Fahrzeugnummer im TVX: Nach dem Übertragen haben die Fahrzeuge neue "
                                       "Nummern. Mit Strg+Z zurückzunehmen.");

// One step of the file table's history. The action has already changed the
// table when the step is pushed, so the first redo, which push calls, does
// nothing.
class RecordStepCommand final : public QUndoCommand {
public:
    RecordStepCommand(const QString& text, RecordTable& table, RecordTableStep step, std::function<void(int)> show)
        : QUndoCommand(text)
        , table_(table)
        , step_(std::move(step))
        , show_(std::move(show))
    {
    }

    // Undo and Redo return a record number, which show_ makes current before redrawing.
    void undo() override { show_(step_.Undo(table_)); }
    void redo() override
    {
        // done_ starts true, so the redo that push calls is skipped once. Later redos, after an
        // undo, replay the step.
        if (done_) {
            done_ = false;
            return;
        }
        show_(step_.Redo(table_));
    }

private:
    RecordTable& table_;
    RecordTableStep step_;
    std::function<void(int)> show_;
    bool done_ = true;
};

// A step's name with the record it acted on, where there is one.
QString OnRecord(const char* action, int record)
{
    const QString text = QString::fromUtf8(action);
    // For example, "Datensatz einfügen" with record 7 gives "Datensatz einfügen (Nr. 7)". Record 0
    // leaves the action name alone.
    return record > 0 ? QStringLiteral("%1 (Nr. %2)").arg(text).arg(record) : text;
}

} // namespace

ManagementWindow::ManagementWindow(TrelvoState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, MainWindowFlags)
    , state_(state)
    , open_(&state.ManagementWindowOpen)
    , dialogs_(dialogs)
    , document_(state.Records)
    , libraryFileName_(NewFileName)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("managementWindow"));
    setFont(ControlFont());

    // Runs before the combo box is filled, which then shows SelectedDevice as its current index.
    PreselectFirstFoundDevice(state_);
    setMinimumSize(ClientWidth, MinClientHeight);
    setMaximumSize(ClientWidth, MaxClientHeight);
    resize(ClientWidth, MinClientHeight);
    // Opens where the start window stood; closeEvent writes the position back.
    move(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    UpdateTitle();

    // The order matters. CreateEditActions needs the status bar from CreateControls, since
    // HistoryMoved sets its tooltip. Reset needs the history that CreateEditActions creates.
    CreateControls();
    CreateEditActions();
    Reset();
    // Esc stops every train, as in the start window.
    BindStopAllKey(this, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
}

ManagementWindow::~ManagementWindow()
{
    // The history clears itself as it goes, after the controls it would update.
    disconnect(history_, nullptr, this, nullptr);
}

QTreeWidget* ManagementWindow::List() const
{
    return list_;
}

void ManagementWindow::CreateControls()
{
    connect(AddButton(this, "newButton", 10, 10, "Datei_neu.bmp", "Datei neu"), &QPushButton::clicked, this,
        &ManagementWindow::New);
    connect(AddButton(this, "openButton", 35, 10, "Datei_öffnen.bmp", "Datei öffnen"), &QPushButton::clicked, this,
        &ManagementWindow::Open);
    connect(AddButton(this, "saveButton", 60, 10, "Datei_speichern.bmp", "Datei speichern"), &QPushButton::clicked,
        this, [this] { Save(); });
    connect(AddButton(this, "saveAsButton", 85, 10, "Datei_speichern_unter.bmp", "Datei speichern unter..."),
        &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(AddButton(this, "exportButton", 135, 10, "Exportieren.bmp", "Datei exportieren"), &QPushButton::clicked,
        this, &ManagementWindow::Export);
    connect(AddButton(this, "printAllButton", 185, 10, "Datei_drucken_alle.bmp", "Alle 255 Datensätze drucken"),
        &QPushButton::clicked, this,
        [this] { PrintRecords(state_.Records, false, CurrentFileName(), dialogs_, this); });
    connect(AddButton(this, "printUsedButton", 210, 10, "Datei_drucken.bmp", "Nur belegte Datensätze drucken"),
        &QPushButton::clicked, this, [this] { PrintRecords(state_.Records, true, CurrentFileName(), dialogs_, this); });

    devices_ = new QComboBox(this);
    devices_->setObjectName(QStringLiteral("throttleSelector"));
    devices_->setGeometry(260, 10, 100, 25);
    devices_->setToolTip(QStringLiteral("TVX auswählen"));
    for (const DeviceEntry& device : state_.DeviceTable)
        devices_->addItem(ShownText(device.Name));
    devices_->setCurrentIndex(state_.SelectedDevice);
    // activated fires only on a user choice. A negative index leaves SelectedDevice as it was.
    connect(devices_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            state_.SelectedDevice = index;
    });

    connect(AddButton(this, "downloadButton", 360, 10, "download.bmp", "Daten von TVX laden"), &QPushButton::clicked,
        this, &ManagementWindow::Download);
    connect(AddButton(this, "uploadButton", 385, 10, "upload.bmp", "Daten an TVX übertragen"), &QPushButton::clicked,
        this, &ManagementWindow::Upload);
    connect(AddButton(this, "helpButton", 640, 10, "Hilfe.bmp", "Hilfe"), &QPushButton::clicked, this,
        &ManagementWindow::HelpRequested);

    list_ = new RecordList(this);
    list_->setObjectName(QStringLiteral("recordList"));
    list_->setGeometry(10, ListTop, 656, MinClientHeight - ListBottomGap);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &ManagementWindow::ShowListMenu);
    connect(list_, &RecordList::LeftClicked, this, &ManagementWindow::ListClicked);
    // A double click first takes the clicked record as current, then opens the editor on it.
    connect(list_, &RecordList::LeftDoubleClicked, this, [this] {
        ListClicked();
        EditCurrent();
    });

    const int y = MinClientHeight - BottomRowGap;
    struct Bottom {
        const char* Name;
        int X;
        const char* Picture;
        const char* Tip;
        // A member-function pointer lets one loop create and connect all seven bottom buttons.
        void (ManagementWindow::*Action)();
    };
    const Bottom bottom[] = {
        { "moveDownButton", 10, "arrow_D.bmp", "Datensatz nach unten schieben", &ManagementWindow::MoveDown },
        { "moveUpButton", 35, "arrow_U.bmp", "Datensatz nach oben schieben", &ManagementWindow::MoveUp },
        { "copyButton", 85, "kopieren.bmp", "Daten kopieren", &ManagementWindow::Copy },
        { "pasteButton", 110, "einfügen.bmp", "Daten einfügen", &ManagementWindow::Paste },
        { "cutButton", 160, "DSausschneiden.bmp", "Datensatz ausschneiden", &ManagementWindow::Cut },
        { "insertButton", 185, "DSeinfügen.bmp", "Datensatz einfügen", &ManagementWindow::Insert },
        { "editButton", 235, "bearbeiten.bmp", "Tfz-Daten bearbeiten", &ManagementWindow::EditCurrent },
    };
    for (const Bottom& b : bottom) {
        PictureButton* button = AddButton(this, b.Name, b.X, y, b.Picture, b.Tip);
        connect(button, &QPushButton::clicked, this, b.Action);
        // bottomButtons_ holds these and the library button so resizeEvent can keep the whole row
        // at the bottom.
        bottomButtons_.push_back(button);
    }
    PictureButton* library = AddButton(this, "libraryButton", 640, y, "Bibliothek.bmp", "Tfz-Bibliothek öffnen");
    connect(library, &QPushButton::clicked, this, &ManagementWindow::OpenLibraryWindow);
    bottomButtons_.push_back(library);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setGeometry(0, MinClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);
    summary_ = new QLabel(statusBar_);
    summary_->setObjectName(QStringLiteral("statusField"));
    summary_->setTextFormat(Qt::PlainText);
    // summary_ is a normal status-bar widget, which showMessage hides while a Note is shown.
    statusBar_->addWidget(summary_, 1);
}

QString ManagementWindow::CurrentFileName() const
{
    return FromPath(document_.FileName());
}

void ManagementWindow::UpdateTitle()
{
    setWindowTitle(TitlePrefix + QFileInfo(CurrentFileName()).fileName());
}

void ManagementWindow::Refresh()
{
    for (int n = 1; n <= RecordCount; ++n)
        list_->ShowRecord(n, FileRecord(state_.Records, n));
    // Redraws every record, reselects the current one and shows the clipboard summary. Each edit
    // and each history step ends here.
    list_->SelectNumber(currentRecord_);
    summary_->setText(ShownText(ClipboardSummary(Clipboard(state_.Records))));
}

void ManagementWindow::Reset()
{
    // Unlike New, Reset leaves the document's name and flags alone and clears only the records and
    // the history.
    ClearFileRecords(state_.Records);
    currentRecord_ = 1;
    history_->clear();
    Refresh();
}

void ManagementWindow::SetCurrentRecord(int record)
{
    // A negative record or one past RecordCount becomes 0, meaning no record selected.
    currentRecord_ = record < 0 || record > RecordCount ? 0 : record;
    list_->SelectNumber(currentRecord_);
}

// ---- file actions ----

namespace {

SaveReply ToSaveReply(Answer answer)
{
    // Only Yes and No carry a decision. Ok, Cancel and any other answer count as Cancel.
    switch (answer) {
    case Answer::Yes:
        return SaveReply::Yes;
    case Answer::No:
        return SaveReply::No;
    case Answer::Ok:
    case Answer::Cancel:
        break;
    }
    return SaveReply::Cancel;
}

} // namespace

bool ManagementWindow::ConfirmDiscard()
{
    // Nothing to lose, so the action goes on without asking.
    if (!document_.AsksBeforeDiscard())
        return true;
    switch (StepAfter(ToSaveReply(dialogs_.AskYesNoCancel(this, WarningTitle, SaveChangesQuestionText())))) {
    case DiscardStep::Go:
        return true;
    case DiscardStep::SaveAsFirst:
        // Yes leads on only if Save As wrote the file. A cancelled dialog or a failed write stops
        // the action.
        return SaveAs();
    case DiscardStep::Stay:
        break;
    }
    return false;
}

void ManagementWindow::New()
{
    if (!ConfirmDiscard())
        return;
    document_.New();
    // Cleared after document_.New, so the old table's steps cannot be undone into the new one and
    // the present step counts as clean.
    history_->clear();
    UpdateTitle();
    currentRecord_ = 1;
    Refresh();
}

void ManagementWindow::Open()
{
    if (!ConfirmDiscard())
        return;
    // Both vehicle files and export tables can be picked; IsExportTableFile on the path decides
    // which reader takes the file.
    const QString chosen = dialogs_.OpenFileNameOfTypes(
        this, QStringLiteral("Tfz-Datei öffnen"), CurrentFileName(), { FileFilter, TableFilter });
    if (chosen.isEmpty())
        return;
    if (IsExportTableFile(ToPath(chosen))) {
        OpenTable(chosen);
        return;
    }
    // On failure only the message appears. The history, title and list are left untouched.
    if (!document_.Open(ToPath(chosen))) {
        dialogs_.Message(this, WarningTitle, FileNotOpenedText());
        return;
    }
    history_->clear();
    UpdateTitle();
    Refresh();
}

void ManagementWindow::OpenTable(const QString& file)
{
    std::vector<TableNote> notes;
    if (!document_.OpenTable(ToPath(file), notes)) {
        dialogs_.Message(this, WarningTitle, FileNotOpenedText());
        return;
    }
    // Another file's steps would undo into this one.
    history_->clear();
    UpdateTitle();
    Refresh();
    // Notes on corrected or unreadable entries appear after the list is refreshed, listing at most
    // TableNotesShown lines.
    if (!notes.empty())
        dialogs_.Message(
            this, WarningTitle, TableNotesMessageText(file, FromWin1252(TableNotesText(notes, TableNotesShown))));
}

// The common tail of Save and SaveAs. On success the history's present step becomes clean, which
// through cleanChanged sets the document's saved step. The title then shows the possibly new name.
bool ManagementWindow::Saved(bool written)
{
    if (!written) {
        dialogs_.Message(this, WarningTitle, FileNotSavedText());
        return false;
    }
    history_->setClean();
    UpdateTitle();
    return true;
}

bool ManagementWindow::Save()
{
    return Saved(document_.Save());
}

bool ManagementWindow::SaveAs()
{
    const QString chosen
        = dialogs_.SaveFileName(this, QStringLiteral("Tfz-Datei speichern"), CurrentFileName(), FileFilter);
    // A cancelled dialog counts as not saved, so ConfirmDiscard and closing stop.
    if (chosen.isEmpty())
        return false;
    return Saved(document_.SaveAs(ToPath(chosen)));
}

void ManagementWindow::Export()
{
    const auto& vehicleFile = document_.FileName();
    // The export path is derived from the vehicle file's name. The document's name and changed
    // state stay as they were.
    const auto exportFile = ExportPath(vehicleFile);
    if (!WriteExportFile(exportFile, vehicleFile, state_.Records)) {
        dialogs_.Message(this, WarningTitle, FileNotExportedText());
        return;
    }
    dialogs_.Message(this, InformationTitle, FileExportedText(FromPath(exportFile)));
}

// ---- record operations (record_table_edits changes the table) ----

void ManagementWindow::SetChanged(bool changed)
{
    // Clearing also makes the history's present step the clean one, so an undo afterwards shows
    // the file as changed again.
    document_.SetChanged(changed);
    if (!changed)
        history_->setClean();
}

void ManagementWindow::ChangeRecords(const QString& what, const std::function<bool()>& change)
{
    // The records and the current record are copied before the change, so the step can hold both
    // the old and the new state.
    const FileRecords before = CopyFileRecords(state_.Records);
    const int currentBefore = currentRecord_;
    // counts says whether the action makes the file changed even if the table came out the same.
    const bool counts = change();
    RecordTableStep step(before, currentBefore, state_.Records, currentRecord_);
    // An empty step is never pushed. An action that counts only marks the document; one that does
    // not count is dropped without even a refresh.
    if (step.Empty()) {
        if (!counts)
            return;
        document_.MarkChanged();
    } else {
        // The change is already in the table, and the command skips its first redo. The push moves
        // the history off its clean step, so Changed follows.
        history_->push(
            new RecordStepCommand(what, state_.Records, std::move(step), [this](int current) { ShowStep(current); }));
    }
    Refresh();
}

void ManagementWindow::Copy()
{
    // Only the clipboard changes: no step, but the file counts as changed.
    ChangeRecords(QString(), [this] {
        CopyRecord(state_.Records, currentRecord_);
        return true;
    });
}

void ManagementWindow::Paste()
{
    ChangeRecords(OnRecord("Daten einfügen", currentRecord_), [this] {
        PasteRecord(state_.Records, currentRecord_);
        return true;
    });
}

void ManagementWindow::Cut()
{
    ChangeRecords(OnRecord("Datensatz ausschneiden", currentRecord_), [this] {
        CutRecord(state_.Records, currentRecord_);
        return true;
    });
}

void ManagementWindow::Insert()
{
    ChangeRecords(OnRecord("Datensatz einfügen", currentRecord_), [this] {
        InsertRecord(state_.Records, currentRecord_);
        return true;
    });
}

void ManagementWindow::MoveUp()
{
    ChangeRecords(OnRecord("Datensatz nach oben schieben", currentRecord_),
        [this] { return MoveRecordUp(state_.Records, currentRecord_); });
}

void ManagementWindow::MoveDown()
{
    ChangeRecords(OnRecord("Datensatz nach unten schieben", currentRecord_),
        [this] { return MoveRecordDown(state_.Records, currentRecord_); });
}

// ---- history, find and sort ----

void ManagementWindow::CreateEditActions()
{
    history_ = new QUndoStack(this);
    // The history's clean state is the document's saved step. Each index change updates the undo
    // and redo texts.
    connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { document_.SetAtSavedStep(clean); });
    connect(history_, &QUndoStack::indexChanged, this, &ManagementWindow::HistoryMoved);

    const auto action = [this](const char* name, const QList<QKeySequence>& keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        addAction(a);
        return a;
    };
    undo_ = action("undoAction", { QKeySequence(Qt::CTRL | Qt::Key_Z) });
    // Both keys go through WalkHistory, which also notes in the status bar what was taken back or
    // redone.
    connect(undo_, &QAction::triggered, this, [this] { WalkHistory(true); });
    redo_
        = action("redoAction", { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    connect(redo_, &QAction::triggered, this, [this] { WalkHistory(false); });
    find_ = action("findAction", { QKeySequence(Qt::CTRL | Qt::Key_F) });
    find_->setText(QStringLiteral("Fahrzeug suchen..."));
    connect(find_, &QAction::triggered, this, &ManagementWindow::Find);
    findNext_ = action("findNextAction", { QKeySequence(Qt::Key_F3) });
    findNext_->setText(QStringLiteral("Weitersuchen"));
    connect(findNext_, &QAction::triggered, this, &ManagementWindow::FindNext);

    struct SortEntry {
        const char* Name;
        const char* Text;
        RecordOrder Order;
    };
    const SortEntry sorts[] = {
        { "sortByNameAction", "Nach Name sortieren", RecordOrder::ByName },
        { "sortByNumberAction", "Nach Nummer im Namen sortieren", RecordOrder::ByNumberInName },
        { "sortByModeAction", "Nach Mode sortieren", RecordOrder::ByMode },
        { "emptyLastAction", "Leere Datensätze ans Ende", RecordOrder::EmptyLast },
    };
    for (const SortEntry& entry : sorts) {
        auto* a = new QAction(QString::fromUtf8(entry.Text), this);
        a->setObjectName(QString::fromLatin1(entry.Name));
        a->setToolTip(SortTip);
        // Each action captures its order and its own text, which names the sort step.
        connect(a, &QAction::triggered, this, [this, order = entry.Order, what = a->text()] { Sort(order, what); });
        sortActions_.push_back(a);
    }
    // Called once now so the undo and redo texts, enabled states and tooltip are set before any
    // step exists.
    HistoryMoved();
}

void ManagementWindow::WalkHistory(bool back)
{
    // With nothing to undo or redo, there is no step and no note.
    if (back ? !history_->canUndo() : !history_->canRedo())
        return;
    // The text is read before moving, since afterwards undoText would name a different step.
    const QString what = back ? history_->undoText() : history_->redoText();
    if (back)
        history_->undo();
    else
        history_->redo();
    Note((back ? QStringLiteral("Zurückgenommen: ") : QStringLiteral("Wiederholt: ")) + what);
}

QList<QAction*> ManagementWindow::KeyActions() const
{
    // The library window adds these four actions too, so the keys act on this file from there.
    return { undo_, redo_, find_, findNext_ };
}

void ManagementWindow::ShowStep(int current)
{
    // A step's record outside 0..RecordCount becomes 0, as in SetCurrentRecord.
    currentRecord_ = current < 0 || current > RecordCount ? 0 : current;
    Refresh();
}

void ManagementWindow::HistoryMoved()
{
    const QString undoText = history_->undoText();
    const QString redoText = history_->redoText();
    undo_->setEnabled(history_->canUndo());
    undo_->setText(history_->canUndo() ? QStringLiteral("Rückgängig: ") + undoText : QStringLiteral("Rückgängig"));
    redo_->setEnabled(history_->canRedo());
    redo_->setText(history_->canRedo() ? QStringLiteral("Wiederholen: ") + redoText : QStringLiteral("Wiederholen"));
    // The status bar's tooltip says what the keys would take back or redo.
    QStringList tip;
    // For example, after a paste on record 7 the tip reads "Strg+Z nimmt zurück: Daten einfügen
    // (Nr. 7)".
    tip << (history_->canUndo() ? QStringLiteral("Strg+Z nimmt zurück: ") + undoText
                                : QStringLiteral("Nichts zurückzunehmen"));
    if (history_->canRedo())
        tip << QStringLiteral("Strg+Y wiederholt: ") + redoText;
    statusBar_->setToolTip(tip.join(QLatin1Char('\n')));
}

void ManagementWindow::ShowListMenu(const QPoint& pos)
{
    // The menu deletes itself when closed. It shows the window's own actions, so their texts and
    // enabled states are current.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("listMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    menu->addAction(undo_);
    menu->addAction(redo_);
    menu->addSeparator();
    menu->addAction(find_);
    menu->addAction(findNext_);
    menu->addSeparator();
    for (QAction* sort : sortActions_)
        menu->addAction(sort);
    // Esc closes the menu and, as everywhere in the window, stops every train.
    PassStopAllKey(menu, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
    // pos comes in the list viewport's coordinates, as customContextMenuRequested gives it.
    menu->popup(list_->viewport()->mapToGlobal(pos));
}

void ManagementWindow::Find()
{
    const auto query = dialogs_.GetText(this, QStringLiteral("Fahrzeug suchen"),
        QStringLiteral("Name oder Teil des Namens, oder die Nummer:"), lastQuery_);
    // A cancelled dialog or blank text keeps the last query.
    if (!query || query->trimmed().isEmpty())
        return;
    lastQuery_ = query->trimmed();
    FindNext();
}

void ManagementWindow::FindNext()
{
    // With no query yet, F3 asks for one first.
    if (lastQuery_.isEmpty()) {
        Find();
        return;
    }
    // Returns 0 when nothing matches. A hit at or before the current record means the search went
    // on from the top.
    const int found = FindRecord(state_.Records, ToWin1252(lastQuery_), currentRecord_);
    if (found == 0) {
        Note(QStringLiteral("Nicht gefunden: ") + lastQuery_);
        return;
    }
    if (found <= currentRecord_)
        Note(QStringLiteral("Weiter von oben: Nr. %1").arg(found));
    SetCurrentRecord(found);
}

void ManagementWindow::Sort(RecordOrder order, const QString& what)
{
    bool moved = false;
    // moved is captured by reference so Sort can tell, once ChangeRecords returns, whether the
    // records were already in that order.
    ChangeRecords(what, [&] {
        moved = SortRecords(state_.Records, order, currentRecord_);
        return moved;
    });
    if (!moved)
        Note(QStringLiteral("Schon in dieser Reihenfolge"));
}

void ManagementWindow::Note(const QString& text)
{
    statusBar_->showMessage(text, NoteMs);
}

// ---- list and editor ----

void ManagementWindow::ListClicked()
{
    // The selected number becomes the current record, and selecting it again keeps the highlight
    // in step.
    currentRecord_ = list_->SelectedNumber();
    list_->SelectNumber(currentRecord_);
}

void ManagementWindow::EditCurrent()
{
    EditorHost host;
    host.RecordNumber = currentRecord_;
    host.ReferencePos = QPoint(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    // This window, and the library window while it is open, stay disabled while the editor runs;
    // both closeEvents refuse to close while disabled.
    host.DisabledWindows.emplace_back(this);
    if (library_ && state_.LibraryWindowOpen)
        host.DisabledWindows.emplace_back(library_);
    host.TextEditable = true;
    host.Help = [this] { emit HelpRequested(); };
    bool accepted = false;
    // accepted turns true only through MarkChanged. It tells ChangeRecords that the edit counts
    // even if every record stayed the same.
    host.MarkChanged = [&accepted] { accepted = true; };
    host.AfterClosing = [this] {
        activateWindow();
        Refresh();
    };
    host.OpenFlag = &state_.EditorWindowOpen;
    // The editor runs inside ChangeRecords, so its edits become one step named after the record,
    // and accepted is read when OpenEditor returns.
    ChangeRecords(OnRecord("Tfz-Daten bearbeiten", currentRecord_), [&] {
        OpenEditor(state_.Records, host, dialogs_);
        return accepted;
    });
}

// ---- transfers and library ----

void ManagementWindow::Download()
{
    // The download replaces the table, so unsaved changes are asked about first.
    if (!ConfirmDiscard())
        return;
    // The downloaded records are one step: Ctrl+Z gives back the table as it was.
    ChangeRecords(QStringLiteral("Daten von TVX laden"), [this] { return Transfer(TransferKind::Download); });
    // Refresh also runs when ChangeRecords returned early because nothing counted.
    Refresh();
}

void ManagementWindow::Upload()
{
    // Transfer's result is ignored, so an upload never marks the file changed.
    Transfer(TransferKind::Upload);
}

bool ManagementWindow::Transfer(TransferKind kind)
{
    // marked turns true only if the transfer calls MarkChanged. Download passes it on as whether
    // the step counts.
    bool marked = false;
    TransferHost host;
    host.Window = this;
    host.DisabledWindows.emplace_back(this);
    if (library_ && state_.LibraryWindowOpen)
        host.DisabledWindows.emplace_back(library_);
    host.MarkChanged = [&marked] { marked = true; };
    TransferWithWindows(kind, state_, dialogs_, host);
    return marked;
}

void ManagementWindow::OpenLibraryWindow()
{
    // The old window is handed in to be closed first. library_ becomes the new window, or null
    // when the dialog was cancelled or the file was unreadable.
    library_ = OpenLibrary(state_, dialogs_, *this, library_);
}

// ---- window ----

void ManagementWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    list_->setGeometry(10, ListTop, 656, h - ListBottomGap);
    for (PictureButton* button : bottomButtons_)
        button->move(button->x(), h - BottomRowGap);
    statusBar_->setGeometry(0, h - StatusBarHeight, ClientWidth, StatusBarHeight);
    emit ClientHeightChanged(h);
}

void ManagementWindow::closeEvent(QCloseEvent* event)
{
    // While the editor or a transfer runs this window is disabled and stays.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (document_.AsksBeforeDiscard()) {
        // Esc or the close box decided nothing, and a Yes that saved nothing
        // must not discard the table either: the window stays.
        const DiscardStep step
            = StepAfter(ToSaveReply(dialogs_.AskYesNo(this, WarningTitle, SaveChangesQuestionText())));
        if (step == DiscardStep::Stay || (step == DiscardStep::SaveAsFirst && !SaveAs())) {
            event->ignore();
            return;
        }
    }
    // The position is stored only when the close goes ahead, so the next window opens at the same
    // place.
    state_.StartWindowPos = { pos().x(), pos().y() };
    // An open library window closes along with this one.
    if (library_)
        library_->close();
    open_.Clear();
    event->accept();
    // Closed is emitted after the close is accepted; WA_DeleteOnClose then frees the window.
    emit Closed();
}

} // namespace tvx
