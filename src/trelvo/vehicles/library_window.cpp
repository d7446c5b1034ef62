/*
 * A tool window beside the management window that lists library records and copies a run of them
 * into the open file. OpenLibrary closes any earlier library window and asks for a file. It reads
 * that file into the library part of the shared record table and only then builds the window. The
 * window shows the library records and keeps a cursor on the one the next take-over starts with.
 * TakeOver runs through the host's ChangeRecords, so each take-over is one undoable step.
 */
#include "library_window.h"

#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "library_take_over.h"
#include "management_window.h"
#include "picture_button.h"
#include "record_list.h"
#include "stop_key.h"
#include "trelvo_state.h"
#include "vehicle_files.h"
#include "window_flags.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace tvx {

namespace {

const QString Title = QStringLiteral("Bibliothek");

// The gaps are measured from the client's bottom edge. resizeEvent reuses them so the list
// stretches while the count field and take-over button keep their distance to the bottom.
constexpr int ListTop = 45;
constexpr int ListBottomGap = 90; // list height = client height - 90
constexpr int CountGap = 33; // count field at y = client height - 33
constexpr int TakeOverGap = 35; // take-over button at y = client height - 35

} // namespace

LibraryWindow::LibraryWindow(TrelvoState& state, ManagementWindow& host, const QString& fileName)
    : QWidget(&host, ToolWindowFlags)
    , state_(state)
    , open_(&state.LibraryWindowOpen)
    , host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("libraryWindow"));
    setWindowTitle(Title);
    setFont(ControlFont());
    setMinimumSize(ClientWidth, MinClientHeight);
    setMaximumSize(ClientWidth, MaxClientHeight);
    resize(ClientWidth, MinClientHeight);
    move(host.frameGeometry().topLeft() + QPoint(510, 8));

    CreateControls();
    // Undo, redo and find work from here too, on the file beside.
    addActions(host.KeyActions());
    // Esc stops every train, as in the start window.
    BindStopAllKey(this, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
    setWindowTitle(Title + QStringLiteral("   ") + QFileInfo(fileName).fileName());

    // Library record m is shown as row m. The cursor starts on the first row.
    for (int m = 1; m <= RecordCount; ++m)
        list_->ShowRecord(m, LibraryRecord(state_.Records, m));
    cursor_ = 1;
    list_->SelectNumber(cursor_);
}

LibraryWindow::~LibraryWindow() = default;

void LibraryWindow::CreateControls()
{
    auto* close = MakePictureButton(this, QStringLiteral("closeButton"), { 640, 10, 25, 25 },
        QStringLiteral("Datei_beenden.bmp"), QStringLiteral("Bibliothek schließen"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    list_ = new RecordList(this);
    list_->setObjectName(QStringLiteral("recordList"));
    list_->setGeometry(10, ListTop, 656, MinClientHeight - ListBottomGap);
    connect(list_, &RecordList::LeftClicked, this, &LibraryWindow::ListClicked);

    count_ = new QLineEdit(QStringLiteral("1"), this);
    count_->setObjectName(QStringLiteral("countField"));
    count_->setGeometry(610, MinClientHeight - CountGap, 30, 20);
    // The validator admits only digits, including empty text. TakeOverCount turns the text into
    // the number of records to copy.
    count_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), count_));
    count_->setToolTip(QStringLiteral("Anzahl der zu übernehmenden Datensätze"));

    takeOver_
        = MakePictureButton(this, QStringLiteral("takeOverButton"), { 640, MinClientHeight - TakeOverGap, 25, 25 },
            QStringLiteral("uebernehmen.bmp"), QStringLiteral("Datensätze aus Bibliothek in Datei übernehmen"));
    connect(takeOver_, &QPushButton::clicked, this, &LibraryWindow::TakeOver);
}

void LibraryWindow::ListClicked()
{
    // The selected number becomes the cursor and is selected again, so the highlighted row and the
    // cursor agree.
    cursor_ = list_->SelectedNumber();
    list_->SelectNumber(cursor_);
}

void LibraryWindow::TakeOver()
{
    // One step of the file's history, however many records it copies.
    const QString what = QStringLiteral("Aus Bibliothek übernehmen (ab Nr. %1)").arg(host_.CurrentRecord());
    host_.ChangeRecords(what, [this] {
        int target = host_.CurrentRecord();
        const int copied
            = TakeOverLibraryRecords(state_.Records, cursor_, target, TakeOverCount(ToWin1252(count_->text())));
        // False when nothing was copied tells ChangeRecords the action does not count. If the
        // table still differs, a step is pushed anyway.
        if (copied == 0)
            return false;
        list_->SelectNumber(cursor_);
        // Setting the host's current record inside the change makes the step store it as the
        // position after the take-over.
        host_.SetCurrentRecord(target);
        return true;
    });
}

void LibraryWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    list_->setGeometry(10, ListTop, 656, h - ListBottomGap);
    count_->move(count_->x(), h - CountGap);
    takeOver_->move(takeOver_->x(), h - TakeOverGap);
}

void LibraryWindow::closeEvent(QCloseEvent* event)
{
    // While the editor or a transfer runs the window is disabled and stays.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // The LibraryWindowOpen flag, which open_ was built on, is cleared only when the close is
    // accepted.
    open_.Clear();
    event->accept();
}

LibraryWindow* OpenLibrary(TrelvoState& state, Dialogs& dialogs, ManagementWindow& host, QWidget* openLibrary)
{
    // Closed before the dialog, also when the dialog is then cancelled.
    delete openLibrary;
    const QString chosen = dialogs.OpenFileName(
        &host, QStringLiteral("Bibliothek öffnen"), host.LibraryFileName(), QStringLiteral("Tfz-Datei (*.tfz)|*.tfz"));
    if (chosen.isEmpty())
        return nullptr;
    // The chosen name becomes the next dialog's start even if reading then fails.
    host.SetLibraryFileName(chosen);
    // The file goes to the records after LibraryBase, the library part of the shared table, not to
    // the open file's records.
    if (!ReadVehicleFile(ToPath(chosen), state.Records, LibraryBase + 1)) {
        dialogs.Message(&host, WarningTitle, FileNotOpenedText());
        return nullptr;
    }
    // The window deletes itself when closed (WA_DeleteOnClose).
    auto* window = new LibraryWindow(state, host, chosen);
    window->show();
    return window;
}

} // namespace tvx
