/*
 * Builds the window for connecting throttles: a fixed-size list with one row per device address,
 * whose columns RefreshDeviceList refills from state_.DeviceTable. Search and check run the
 * blocking scans with a serial port and the system clock. A ScanObserver updates the status text
 * and repaints the list while the scan runs, because the event loop is blocked. The list selection
 * is copied into state_.SelectedDevice, which EditDeviceName reads. Settings are written after a
 * search, after a name edit and on close, and closing also stores the window position.
 */
#include "connect_window.h"

#include "core_texts.h"
#include "device_scan.h"
#include "device_table_store.h"
#include "dialogs.h"
#include "encoding.h"
#include "picture_button.h"
#include "status_bar.h"
#include "stop_key.h"
#include "system_serial_port.h"
#include "window_flags.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace tvx {

namespace {

constexpr int ClientWidth = 364;
constexpr int ClientHeight = 355;
constexpr int StatusBarHeight = 22;

// The column order matches Columns, so Columns[i] gives the title and pixel width of header
// section i.
enum Column { AddressColumn, NameColumn, TypeColumn, ComColumn, StatusColumn };

struct ColumnSpec {
    const char* Title;
    int Width;
};

constexpr ColumnSpec Columns[] = { { "Adr.", 35 }, { "Name", 100 }, { "Typ", 100 }, { "COM", 35 }, { "Status", 70 } };

// Busy cursor for the blocking search and check.
class BusyCursor {
public:
    // The cursor is restored when the scope ends, even during unwinding. Copying is deleted, so
    // each override is matched by exactly one restore.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

ConnectWindow::ConnectWindow(
    TrelvoState& state, Dialogs& dialogs, std::function<void()> closeAllThrottles, QWidget* parent)
    : QWidget(parent, MainWindowFlags)
    , state_(state)
    , open_(&state.ConnectWindowOpen)
    , dialogs_(dialogs)
    , closeAllThrottles_(std::move(closeAllThrottles))
{
    // The widget is destroyed after it closes, so closeEvent is the last point where settings and
    // position can be stored.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("connectWindow"));
    setWindowTitle(QStringLiteral("Fahrregler verbinden"));
    setFixedSize(ClientWidth, ClientHeight);
    // Opens at the start window's stored position; closeEvent writes the current position back
    // into it.
    move(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    CreateControls();
    // Esc stops every train, as in the start window.
    BindStopAllKey(this, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
    // Name acts on entry 0 until the user picks a row, though none is highlighted.
    state_.SelectedDevice = 0;
    RefreshDeviceList();
}

void ConnectWindow::CreateControls()
{
    auto* search = MakePictureButton(this, QStringLiteral("searchButton"), { 10, 10, 25, 25 },
        QStringLiteral("suchen.bmp"), QStringLiteral("Nach angeschlossenen TVX suchen"));
    auto* check = MakePictureButton(this, QStringLiteral("checkButton"), { 40, 10, 25, 25 },
        QStringLiteral("TVXkontrollieren.bmp"), QStringLiteral("TVX und Schnittstellen kontrollieren"));
    auto* name = MakePictureButton(this, QStringLiteral("nameButton"), { 90, 10, 25, 25 },
        QStringLiteral("bearbeiten.bmp"), QString::fromUtf8("Name für TVX eintragen"));
    auto* help = MakePictureButton(
        this, QStringLiteral("helpButton"), { 329, 10, 25, 25 }, QStringLiteral("Hilfe.bmp"), QStringLiteral("Hilfe"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setGeometry(10, 45, 344, 280);
    // Without root decoration or expansion, the tree behaves as a flat, read-only list with
    // single-row selection.
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList titles;
    for (const ColumnSpec& c : Columns)
        titles << QString::fromLatin1(c.Title);
    list_->setHeaderLabels(titles);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    // The widths are fixed and the last section does not stretch. 35+100+100+35+70 = 340 pixels
    // fit inside the 344-pixel list, and the horizontal scroll bar is always off.
    for (int i = 0; i < static_cast<int>(std::size(Columns)); ++i)
        list_->header()->resizeSection(i, Columns[i].Width);
    // The selected row stays visible when the list has no focus.
    QPalette palette = list_->palette();
    for (QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list_->setPalette(palette);
    // Rows are created once, one per address from 0 to DeviceCount-1. Later code looks them up
    // with topLevelItem(i), so row i always belongs to device i.
    for (int i = 0; i < DeviceCount; ++i) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(AddressColumn, QString::number(i));
    }

    // The bar covers the bottom 22 pixels, starting at y = 355 - 22 = 333. ShowStatus may later
    // grow it upward.
    const StatusBarParts status
        = MakeStatusBar(this, QRect(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight),
            QStringLiteral("statusBar"), QStringLiteral("statusField"));
    statusBar_ = status.Bar;
    statusField_ = status.Field;
    statusField_->setIndent(4);

    connect(search, &QPushButton::clicked, this, &ConnectWindow::SearchDevices);
    connect(check, &QPushButton::clicked, this, &ConnectWindow::CheckDevices);
    connect(name, &QPushButton::clicked, this, &ConnectWindow::EditDeviceName);
    connect(help, &QPushButton::clicked, this, &ConnectWindow::HelpRequested);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ConnectWindow::SelectionChanged);
    // The index is set directly before editing, because EditDeviceName reads only
    // state_.SelectedDevice.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        state_.SelectedDevice = list_->indexOfTopLevelItem(item);
        EditDeviceName();
    });
}

void ConnectWindow::Open()
{
    show();
    if (closeAllThrottles_)
        closeAllThrottles_();
    // The reset above also clears SelectedDevice, as opening does.
}

void ConnectWindow::SelectionChanged()
{
    // Re-entry guard: setSelected below emits selectionChanged again, which would otherwise loop
    // back here.
    if (restoringSelection_)
        return;
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty()) {
        state_.SelectedDevice = list_->indexOfTopLevelItem(selected.first());
        return;
    }
    // A click beside the rows selects nothing; the device stays selected.
    restoringSelection_ = true;
    // topLevelItem gives null for an index outside the rows, so nothing is reselected then.
    if (QTreeWidgetItem* row = list_->topLevelItem(state_.SelectedDevice))
        row->setSelected(true);
    restoringSelection_ = false;
}

void ConnectWindow::RefreshDeviceList()
{
    // Every row is rewritten, not just changed ones. Name and type go through ShownText, and the
    // status text is converted from Windows-1252 and coloured with the entry's RGB.
    for (int i = 0; i < DeviceCount; ++i) {
        const DeviceEntry& entry = state_.DeviceTable[i];
        QTreeWidgetItem* row = list_->topLevelItem(i);
        row->setText(NameColumn, ShownText(entry.Name));
        row->setText(TypeColumn, ShownText(entry.Type));
        row->setText(ComColumn, QString::number(entry.ComPort));
        row->setText(StatusColumn, FromWin1252(entry.StatusText));
        const Rgb c = entry.StatusColor;
        row->setForeground(StatusColumn, QColor(c.Red, c.Green, c.Blue));
    }
}

QString ConnectWindow::StatusBarText() const
{
    return statusField_->text();
}

void ConnectWindow::ShowStatus(const QString& text)
{
    statusField_->setText(text);
    // A text longer than the bar (the permission hint) wraps, and the bar
    // grows upward over the list's empty lower end for it; the next short
    // text gives the list its room back.
    const int width = ClientWidth - 2 * statusField_->indent() - 12;
    const int textHeight
        = statusField_->fontMetrics().boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text).height();
    // The height is the text height plus 8, kept between 22 and 66 pixels. A 14-pixel line gives
    // 22 and no word wrap; a 40-pixel text gives 48 and turns wrapping on.
    const int height = std::clamp(textHeight + 8, StatusBarHeight, 3 * StatusBarHeight);
    statusField_->setWordWrap(height > StatusBarHeight);
    statusBar_->setGeometry(0, ClientHeight - height, ClientWidth, height);
    // The scan blocks the event loop; paint now so the user sees it advance.
    statusField_->repaint();
}

void ConnectWindow::SaveSettings()
{
    // Only the Failed outcome is reported; other outcomes pass silently.
    if (StoreDeviceTable(state_) == StoreOutcome::Failed)
        dialogs_.Message(this, WarningTitle, SettingsWriteFailedText());
}

ScanObserver ConnectWindow::ProgressObserver()
{
    // Progress shows each step's text. Updated refreshes the rows and repaints the list
    // immediately, since the blocking scan gives the event loop no chance to paint.
    ScanObserver observer;
    observer.Progress = [this](const std::string& text) { ShowStatus(ShownText(text)); };
    observer.Updated = [this] {
        RefreshDeviceList();
        list_->viewport()->repaint();
    };
    return observer;
}

void ConnectWindow::SearchDevices()
{
    // The inner block destroys the port object and the busy cursor, restoring the normal cursor,
    // before the settings are saved and a warning dialog may appear.
    PortHints hints;
    {
        SystemSerialPort port;
        BusyCursor busy;
        DeviceTableChanged(state_);
        hints = tvx::SearchDevices(state_.DeviceTable, port, SystemClock(), ProgressObserver());
    }
    SaveSettings();
    ShowStatus(FromWin1252(ScanDoneText(SearchDoneText, hints)));
}

// Unlike a search, a check does not call SaveSettings.
void ConnectWindow::CheckDevices()
{
    PortHints hints;
    {
        SystemSerialPort port;
        BusyCursor busy;
        DeviceTableChanged(state_);
        hints = tvx::CheckDevices(state_.DeviceTable, port, SystemClock(), ProgressObserver());
    }
    ShowStatus(FromWin1252(ScanDoneText(CheckDoneText, hints)));
}

void ConnectWindow::EditDeviceName()
{
    // An index outside 0..DeviceCount-1 opens no dialog and changes nothing.
    const int index = state_.SelectedDevice;
    if (index < 0 || index >= DeviceCount)
        return;
    const QString shown = ShownText(state_.DeviceTable[index].Name);
    const std::optional<QString> answer = dialogs_.GetText(this, QStringLiteral("TVX-Name eingeben"),
        QString::fromUtf8("Bitte geben Sie den Namen für TVX Adr.") + QString::number(index) + QStringLiteral(" ein:"),
        shown);
    NameReply reply;
    // On cancel the reply is passed on untouched. Edited compares with the text shown, so OK with
    // an unchanged name reports Edited as false.
    if (answer) {
        reply.Confirmed = true;
        reply.Edited = *answer != shown;
        reply.Text = ToWin1252(*answer);
    }
    TakeDeviceName(state_, index, reply);
    RefreshDeviceList();
    SaveSettings();
}

void ConnectWindow::closeEvent(QCloseEvent* event)
{
    // Settings are saved first, then the position is stored, then the open mark is cleared. Closed
    // is emitted last, so its receivers see the stored position.
    SaveSettings();
    state_.StartWindowPos = { pos().x(), pos().y() };
    open_.Clear();
    event->accept();
    emit Closed();
}

} // namespace tvx
