#include "management_window.h"

#include "assets.h"
#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "library_window.h"
#include "messages.h"
#include "picture_button.h"
#include "record_list.h"
#include "record_printing.h"
#include "record_table_edits.h"
#include "stop_key.h"
#include "transfer_window.h"
#include "trelvo_state.h"
#include "vehicle_editor.h"
#include "vehicle_files.h"
#include "window_flags.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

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
constexpr int ListBottomGap = 115; // list height = client height - 115
constexpr int BottomRowGap = 60; // bottom buttons at y = client height - 60
constexpr int StatusBarHeight = 22;

PictureButton* AddButton(QWidget* window, const char* name, int x, int y, const char* picture, const char* tip)
{
    return MakePictureButton(
        window, QString::fromLatin1(name), QRect(x, y, 25, 25), QString::fromUtf8(picture), QString::fromUtf8(tip));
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

    PreselectFirstFoundDevice(state_);
    setMinimumSize(ClientWidth, MinClientHeight);
    setMaximumSize(ClientWidth, MaxClientHeight);
    resize(ClientWidth, MinClientHeight);
    move(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    UpdateTitle();

    CreateControls();
    Reset();
    // Esc stops every train, as in the start window.
    BindStopAllKey(this, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
    document_.SetChanged(false);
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
    connect(list_, &RecordList::LeftClicked, this, &ManagementWindow::ListClicked);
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
    list_->SelectNumber(currentRecord_);
    summary_->setText(ShownText(ClipboardSummary(Clipboard(state_.Records))));
}

void ManagementWindow::Reset()
{
    ClearFileRecords(state_.Records);
    currentRecord_ = 1;
    Refresh();
}

void ManagementWindow::SetCurrentRecord(int record)
{
    currentRecord_ = record < 0 || record > RecordCount ? 0 : record;
    list_->SelectNumber(currentRecord_);
}

// ---- file actions ----

namespace {

SaveReply ToSaveReply(Answer answer)
{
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
    if (!document_.AsksBeforeDiscard())
        return true;
    switch (StepAfter(ToSaveReply(dialogs_.AskYesNoCancel(this, WarningTitle, SaveChangesQuestionText())))) {
    case DiscardStep::Go:
        return true;
    case DiscardStep::SaveAsFirst:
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
    UpdateTitle();
    currentRecord_ = 1;
    Refresh();
}

void ManagementWindow::Open()
{
    if (!ConfirmDiscard())
        return;
    const QString chosen = dialogs_.OpenFileNameOfTypes(
        this, QStringLiteral("Tfz-Datei öffnen"), CurrentFileName(), { FileFilter, TableFilter });
    if (chosen.isEmpty())
        return;
    if (IsExportTableFile(ToPath(chosen))) {
        OpenTable(chosen);
        return;
    }
    if (!document_.Open(ToPath(chosen))) {
        dialogs_.Message(this, WarningTitle, FileNotOpenedText());
        return;
    }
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
    UpdateTitle();
    Refresh();
    if (!notes.empty())
        dialogs_.Message(
            this, WarningTitle, TableNotesMessageText(file, FromWin1252(TableNotesText(notes, TableNotesShown))));
}

bool ManagementWindow::Saved(bool written)
{
    if (!written) {
        dialogs_.Message(this, WarningTitle, FileNotSavedText());
        return false;
    }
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
    if (chosen.isEmpty())
        return false;
    return Saved(document_.SaveAs(ToPath(chosen)));
}

void ManagementWindow::Export()
{
    const auto& vehicleFile = document_.FileName();
    const auto exportFile = ExportPath(vehicleFile);
    if (!WriteExportFile(exportFile, vehicleFile, state_.Records)) {
        dialogs_.Message(this, WarningTitle, FileNotExportedText());
        return;
    }
    dialogs_.Message(this, InformationTitle, FileExportedText(FromPath(exportFile)));
}

// ---- record operations (record_table_edits changes the table) ----

void ManagementWindow::RecordsChanged()
{
    document_.MarkChanged();
    Refresh();
}

void ManagementWindow::Copy()
{
    CopyRecord(state_.Records, currentRecord_);
    RecordsChanged();
}

void ManagementWindow::Paste()
{
    PasteRecord(state_.Records, currentRecord_);
    RecordsChanged();
}

void ManagementWindow::Cut()
{
    CutRecord(state_.Records, currentRecord_);
    RecordsChanged();
}

void ManagementWindow::Insert()
{
    InsertRecord(state_.Records, currentRecord_);
    RecordsChanged();
}

void ManagementWindow::MoveUp()
{
    if (MoveRecordUp(state_.Records, currentRecord_))
        RecordsChanged();
}

void ManagementWindow::MoveDown()
{
    if (MoveRecordDown(state_.Records, currentRecord_))
        RecordsChanged();
}

// ---- list and editor ----

void ManagementWindow::ListClicked()
{
    currentRecord_ = list_->SelectedNumber();
    list_->SelectNumber(currentRecord_);
}

void ManagementWindow::EditCurrent()
{
    EditorHost host;
    host.RecordNumber = currentRecord_;
    host.ReferencePos = QPoint(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    host.DisabledWindows.emplace_back(this);
    if (library_ && state_.LibraryWindowOpen)
        host.DisabledWindows.emplace_back(library_);
    host.TextEditable = true;
    host.Help = [this] { emit HelpRequested(); };
    host.MarkChanged = [this] { document_.MarkChanged(); };
    host.AfterClosing = [this] {
        activateWindow();
        Refresh();
    };
    host.OpenFlag = &state_.EditorWindowOpen;
    OpenEditor(state_.Records, host, dialogs_);
}

// ---- transfers and library ----

void ManagementWindow::Download()
{
    if (!ConfirmDiscard())
        return;
    Transfer(TransferKind::Download);
    Refresh();
}

void ManagementWindow::Upload()
{
    Transfer(TransferKind::Upload);
}

void ManagementWindow::Transfer(TransferKind kind)
{
    TransferHost host;
    host.Window = this;
    host.DisabledWindows.emplace_back(this);
    if (library_ && state_.LibraryWindowOpen)
        host.DisabledWindows.emplace_back(library_);
    host.MarkChanged = [this] { document_.MarkChanged(); };
    TransferWithWindows(kind, state_, dialogs_, host);
}

void ManagementWindow::OpenLibraryWindow()
{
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
    state_.StartWindowPos = { pos().x(), pos().y() };
    if (library_)
        library_->close();
    open_.Clear();
    event->accept();
    emit Closed();
}

} // namespace tvx
