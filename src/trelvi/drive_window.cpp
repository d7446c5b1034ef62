/*
 * Builds the throttle drive window from fixed-position Qt widgets and passes each user action and
 * key to the ThrottleSession, then redraws from the session's DriveView. Render updates only the
 * fields that differ from the view last shown. A timer calls Tick, which first handles waiting
 * input and then polls the session. Switching throttle, loading names and editing run inside a
 * Work guard that stops the timer and marks the flow as working. A close asked for during that
 * time is put off until the guard ends.
 */
#include "drive_window.h"

#include "assets.h"
#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "modal_guard.h"
#include "names_progress_window.h"
#include "picture_button.h"
#include "status_bar.h"
#include "vehicle_editor.h"
#include "window_flags.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

namespace tvx {

namespace {

// The status bar takes the bottom 22 pixels of the client area.
constexpr int StatusBarHeight = 22;
// Longest time a tick spends on waiting input before it polls.
constexpr int InputFlushMs = 5;

// The plain-text format keeps a name that looks like markup from being drawn as rich text.
QLabel* Text(QWidget* parent, const char* objectName, const QString& text, const QRect& rect,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(rect);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

// A bar whose length follows every value: the styles draw progress in whole
// chunks, which leaves a small set-point invisible and makes a slow ramp jump.
class LevelBar final : public QProgressBar {
public:
    LevelBar(QWidget* parent, const QColor& colour)
        : QProgressBar(parent)
        , colour_(colour)
    {
        // QProgressBar repaints only for a change its style thinks visible in
        // chunks; the Windows styles skipped every small step of a ramp.
        connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // Draws a one-pixel Mid frame and a Base interior, then a fill whose width is proportional to
    // the value.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect outer = rect();
        painter.fillRect(outer, palette().color(QPalette::Mid));
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        painter.fillRect(inner, palette().color(QPalette::Base));
        const int span = maximum() - minimum();
        // An empty range, or a bar too narrow for an interior, draws only the frame; this also
        // avoids a division by zero.
        if (span <= 0 || inner.width() <= 0)
            return;
        const int level = std::clamp(value(), minimum(), maximum()) - minimum();
        // Taken as long long so the product cannot overflow int for a wide bar or range.
        const long long done = static_cast<long long>(level) * inner.width();
        // Rounded to the nearest pixel. On the 178-pixel interior of a 180-pixel bar, value 1
        // gives (356 + 255) / 510 = 1 pixel and 255 gives 178, the full width.
        const int length = static_cast<int>((2 * done + span) / (2 * span)); // rounded
        if (length > 0)
            painter.fillRect(QRect(inner.left(), inner.top(), length, inner.height()), colour_);
    }

private:
    QColor colour_;
};

// The range 0..255 matches the bar values of DriveView.
QProgressBar* Bar(QWidget* parent, const char* objectName, const QRect& rect, const QColor& colour)
{
    auto* bar = new LevelBar(parent, colour);
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setGeometry(rect);
    bar->setRange(0, 255);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

// The timer is set up but not started; StartPolling starts it. The closing Render finds nothing
// shown yet and sets every field.
DriveWindow::DriveWindow(ThrottleSession& session, Dialogs& dialogs)
    : QWidget(nullptr, MainWindowFlags)
    , session_(session)
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("driveWindow"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(ControlFont());

    // Built top to bottom: the order of creation is the focus order.
    BuildSelectors();
    BuildInfoRow();
    BuildMeters();
    BuildDriveControls();
    BuildStatusBar();
    ConnectControls();
    BindKeys();

    timer_.setInterval(PollIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &DriveWindow::Tick);

    RefillThrottles();
    RefillVehicles();
    Render();
}

void DriveWindow::BuildSelectors()
{
    // There is one empty item per device, and RefillThrottles sets the texts, so row i is device
    // i.
    throttles_ = new QComboBox(this);
    throttles_->setObjectName(QStringLiteral("throttleSelector"));
    throttles_->setGeometry(10, 10, 90, 25);
    throttles_->setToolTip(QString::fromUtf8("TVX auswählen"));
    for (int i = 0; i < DeviceCount; ++i)
        throttles_->addItem(QString());

    vehicles_ = new QComboBox(this);
    vehicles_->setObjectName(QStringLiteral("vehicleSelector"));
    vehicles_->setGeometry(105, 10, 85, 25);
    vehicles_->setToolTip(QString::fromUtf8("Tfz auswählen"));
    // A scrolling list of 20 rows instead of a popup of all 255 over the
    // whole screen, which some styles open.
    vehicles_->setMaxVisibleItems(20);
    vehicles_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Row n - 1 is record n; RefillVehicles sets the texts.
    for (int n = 1; n <= RecordCount; ++n)
        vehicles_->addItem(QString());
}

void DriveWindow::BuildInfoRow()
{
    modelLabel_ = Text(this, "modelLabel", QStringLiteral(" "), QRect(10, 40, 65, 30), Qt::AlignLeft | Qt::AlignTop);
    modelLabel_->setFont(ArialFont(7));
    modelLabel_->setWordWrap(true);

    namesButton_ = MakePictureButton(this, QStringLiteral("namesButton"), QRect(140, 40, 25, 25),
        QStringLiteral("download_name.bmp"), QStringLiteral("Tfz-Namen von TVX laden"));
    editButton_ = MakePictureButton(this, QStringLiteral("editButton"), QRect(165, 40, 25, 25),
        QStringLiteral("bearbeiten.bmp"), QStringLiteral("Tfz-Daten bearbeiten"));

    // Starts on the same picture as a default DriveView.
    statusPicture_ = MakePictureLabel(this, QStringLiteral("statusPicture"), QRect(75, 50, 50, 25),
        QString::fromLatin1(PictureFile(StatusPicture::StatAus)));
}

void DriveWindow::BuildMeters()
{
    Text(this, "actualCaption", QStringLiteral("Istwert"), QRect(10, 70, 50, 15));
    actualText_ = Text(this, "actualText", QString::fromLatin1(NoVoltageText), QRect(155, 70, 35, 15),
        Qt::AlignRight | Qt::AlignVCenter);
    actualBar_ = Bar(this, "actualBar", QRect(10, 85, 180, 18), QColor(93, 160, 81));
    setPointBar_ = Bar(this, "setPointBar", QRect(10, 102, 180, 18), QColor(208, 51, 47));
    Text(this, "setPointCaption", QStringLiteral("Sollwert"), QRect(10, 121, 50, 14));
    setPointText_ = Text(this, "setPointText", QString::fromLatin1(NoVoltageText), QRect(155, 121, 35, 14),
        Qt::AlignRight | Qt::AlignVCenter);
}

void DriveWindow::BuildDriveControls()
{
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("setPointSlider"));
    slider_->setGeometry(2, 135, 196, 20);
    slider_->setRange(0, 255);
    slider_->setPageStep(12);
    slider_->setToolTip(QStringLiteral("Sollwert einstellen"));

    // The left and right buttons get their tooltips later from Render, out of LeftTip and
    // RightTip.
    left_ = MakePictureButton(
        this, QStringLiteral("leftButton"), QRect(25, 160, 50, 30), QStringLiteral("BuLeft.bmp"), QString());
    stopButton_ = MakePictureButton(this, QStringLiteral("stopButton"), QRect(75, 160, 50, 30),
        QStringLiteral("BuStop.bmp"), QStringLiteral("Sofort anhalten"));
    right_ = MakePictureButton(
        this, QStringLiteral("rightButton"), QRect(125, 160, 50, 30), QStringLiteral("BuRight.bmp"), QString());
}

void DriveWindow::BuildStatusBar()
{
    const StatusBarParts status
        = MakeStatusBar(this, QRect(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight),
            QStringLiteral("statusBar"), QStringLiteral("statusField"));
    statusBar_ = status.Bar;
    statusField_ = status.Field;
    statusField_->setTextFormat(Qt::PlainText);
}

void DriveWindow::ConnectControls()
{
    // activated fires only for a choice made by the user, so the setCurrentIndex calls in Render
    // and in the refills never reach the session.
    connect(throttles_, &QComboBox::activated, this, &DriveWindow::SwitchThrottle);
    connect(vehicles_, &QComboBox::activated, this, [this](int row) {
        session_.SelectVehicle(row);
        Render();
    });
    connect(namesButton_, &QPushButton::clicked, this, &DriveWindow::LoadNames);
    connect(editButton_, &QPushButton::clicked, this, &DriveWindow::Edit);
    // valueChanged also fires for a change made in code, which is why Render blocks the slider's
    // signals.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        session_.SliderMoved(value);
        Render();
    });
    connect(left_, &QPushButton::clicked, this, [this] {
        session_.Left(Pointer());
        Render();
    });
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        session_.StopButton();
        Render();
    });
    connect(right_, &QPushButton::clicked, this, [this] {
        session_.Right(Pointer());
        Render();
    });
}

void DriveWindow::BindKeys()
{
    // The five keys act whichever control has the focus, so the arrow keys
    // never move the slider or a list directly.
    const auto key = [this](int k, const std::function<void()>& action) {
        // Parented to the window, each shortcut lives as long as the window. action is captured by
        // value because the reference parameter is gone once key returns.
        auto* shortcut = new QShortcut(QKeySequence(k), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            action();
            Render();
        });
    };
    key(Qt::Key_Up, [this] { session_.UpKey(); });
    key(Qt::Key_Down, [this] { session_.DownKey(); });
    key(Qt::Key_Left, [this] { session_.Left(Pointer()); });
    key(Qt::Key_Right, [this] { session_.Right(Pointer()); });
    key(Qt::Key_Escape, [this] { session_.EscapeKey(); });
}

void DriveWindow::StartPolling()
{
    timer_.start();
}

void DriveWindow::Tick()
{
    // Ticks that arrive while work runs or while input is flushed are dropped. This also keeps the
    // processEvents call below from starting a nested poll.
    if (flow_ != Flow::Polling)
        return;
    if (OnTick)
        OnTick();
    // A key pressed during a long exchange (a silent throttle holds each one
    // for 200 ms) must go out when that exchange ends; the overdue tick would
    // otherwise come first and hold it for one more exchange. So the input
    // waiting now is handled before the poll.
    flow_ = Flow::FlushingInput;
    QCoreApplication::processEvents(QEventLoop::AllEvents, InputFlushMs);
    flow_ = Flow::Polling;
    // That input may have run a names load or an edit, or closed the window.
    if (!timer_.isActive())
        return;
    // Reached only with the timer running. closeEvent stops the timer, so a window closed during
    // the flush is not polled.
    PollNow();
}

void DriveWindow::PollNow()
{
    // The pointer position goes along with each poll.
    session_.Poll(Pointer());
    Render();
}

PointerPos DriveWindow::Pointer() const
{
    // pointerSource_, when set, replaces the real cursor.
    if (pointerSource_)
        return pointerSource_();
    const QPoint p = mapFromGlobal(QCursor::pos());
    // A cursor outside the window gives a default PointerPos.
    if (!rect().contains(p))
        return PointerPos {};
    return PointerPos { p.x(), p.y() };
}

void DriveWindow::RefillThrottles()
{
    const StoredDeviceTable& devices = session_.Devices();
    for (int i = 0; i < DeviceCount; ++i)
        throttles_->setItemText(i, ShownText(devices[static_cast<std::size_t>(i)].Name));
    // setCurrentIndex does not emit activated, so this does not start another switch.
    throttles_->setCurrentIndex(session_.ThrottleIndex());
    // A NUL would end the title on the window system's side; the list shows
    // the name without it, and so does the title.
    const QString title = ShownText(devices[static_cast<std::size_t>(session_.ThrottleIndex())].Name).remove(QChar(0));
    // The platform puts the program's name in place of an empty title; a
    // blank keeps the title bar empty for a throttle without a name.
    setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
}

void DriveWindow::RefillVehicles()
{
    const RecordTable& records = session_.Records();
    for (int n = 1; n <= RecordCount; ++n)
        vehicles_->setItemText(n - 1, ShownText(FileRecord(records, n).Name));
    // Vehicle numbers start at 1 and rows at 0.
    vehicles_->setCurrentIndex(session_.CurrentVehicle() - 1);
}

void DriveWindow::Render()
{
    const DriveView& v = session_.View();
    // With nothing shown yet, old is a default view and every field is set.
    const bool all = !shown_;
    const DriveView old = all ? DriveView {} : *shown_;
    // A slider a reply moves sends nothing.
    const QSignalBlocker quietSlider(slider_);
    if (all || v.ActualBar != old.ActualBar)
        actualBar_->setValue(v.ActualBar);
    if (all || v.SetPointBar != old.SetPointBar)
        setPointBar_->setValue(v.SetPointBar);
    // The blocker above lasts until Render returns, so this setValue does not call SliderMoved
    // back into the session. The slider and the vehicle row are compared with the widgets
    // themselves rather than with shown_, because the user changes them directly; a value the
    // session did not take is put back.
    if (slider_->value() != v.Slider)
        slider_->setValue(v.Slider);
    if (all || v.ActualText != old.ActualText)
        actualText_->setText(FromWin1252(v.ActualText));
    if (all || v.SetPointText != old.SetPointText)
        setPointText_->setText(FromWin1252(v.SetPointText));
    if (all || v.Picture != old.Picture)
        statusPicture_->setPixmap(Picture(QString::fromLatin1(PictureFile(v.Picture))));
    if (all || v.StatusText != old.StatusText)
        statusField_->setText(FromWin1252(v.StatusText));
    if (all || v.StatusTip != old.StatusTip)
        statusPicture_->setToolTip(FromWin1252(v.StatusTip));
    if (all || v.ModelLabel != old.ModelLabel)
        modelLabel_->setText(FromWin1252(v.ModelLabel));
    if (all || v.LeftTip != old.LeftTip)
        left_->setToolTip(FromWin1252(v.LeftTip));
    if (all || v.RightTip != old.RightTip)
        right_->setToolTip(FromWin1252(v.RightTip));
    if (vehicles_->currentIndex() != v.VehicleRow)
        vehicles_->setCurrentIndex(v.VehicleRow);
    // Kept for the next comparison.
    shown_ = v;
}

// Guards a long operation. While it lives, flow_ is Working and the timer is stopped, so no tick
// polls in the middle of the operation.
class DriveWindow::Work {
public:
    explicit Work(DriveWindow& window)
        : window_(window)
        , before_(window.flow_)
    {
        window_.flow_ = Flow::Working;
        window_.timer_.stop();
    }
    ~Work()
    {
        // The earlier flow is restored before close(), so closeEvent sees the flow from before the
        // work. Without a pending close, polling resumes.
        const bool close = window_.flow_ == Flow::WorkingThenClosing;
        window_.flow_ = before_;
        if (close)
            window_.close();
        else
            window_.timer_.start();
    }
    // A copy would restore the flow and restart the timer or close the window a second time.
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

private:
    DriveWindow& window_;
    Flow before_;
};

void DriveWindow::ShowNamesWriteFailure()
{
    dialogs_.Message(this, WarningTitle, NamesFileNotSavedText());
}

void DriveWindow::SwitchThrottle(int row)
{
    if (Busy())
        return;
    // The guard lives to the end of the method, so the timer stays stopped while the warnings
    // below are open.
    const Work work(*this);
    const ThrottleSession::SwitchResult result = session_.SwitchThrottle(row);
    // The new throttle brings its own name and records, so the title and both lists are rebuilt
    // before any message appears.
    RefillThrottles();
    RefillVehicles();
    Render();
    if (!result.SettingsRead)
        dialogs_.Message(this, WarningTitle, SettingsReadFailedText());
    if (result.Names == NamesOutcome::CreateFailed)
        ShowNamesWriteFailure();
}

void DriveWindow::LoadNames()
{
    if (Busy())
        return;
    const Work work(*this);
    // Released before activateWindow below, so the window can take the focus again.
    ModalGuard modal({ this });
    bool ok = false;
    {
        // Scoped so the progress window is closed and destroyed before this window is reactivated
        // and redrawn.
        NamesProgressWindow progress(this);
        // The window is drawn while each reply is on the line, so the
        // drawing costs the load no time.
        ok = session_.LoadNames(
            [&progress, this](int n) {
                if (n == 1)
                    Render(); // the display reset
                progress.ShowVehicle(n);
            },
            [&progress] { progress.AwaitingReply(); });
        progress.close();
    }
    modal.Release();
    activateWindow();
    Render();
    // The names are written and the list refilled only after a complete load.
    if (!ok) {
        dialogs_.Message(this, ErrorTitle, TransferAbortedText());
    } else {
        if (!session_.WriteNames())
            ShowNamesWriteFailure();
        RefillVehicles();
    }
}

void DriveWindow::Edit()
{
    if (Busy())
        return;
    const Work work(*this);
    // The Render after BeginEdit shows the state from the read. The editor opens only if the read
    // succeeded, but EndEdit runs in every case.
    const bool read = session_.BeginEdit();
    Render();
    const int n = session_.CurrentVehicle();
    const bool accepted = read && RunEditor(n);
    const ThrottleSession::EditEnd end = session_.EndEdit(accepted);
    // Only a record that was actually sent updates its list row, and that row is selected again.
    if (end.Sent) {
        vehicles_->setItemText(n - 1, ShownText(FileRecord(session_.Records(), n).Name));
        vehicles_->setCurrentIndex(n - 1);
    }
    switch (end.Message) {
    case ThrottleSession::EditMessage::None:
        break;
    case ThrottleSession::EditMessage::EditFailed:
        dialogs_.Message(this, ErrorTitle, VehicleDataNotTransferredText());
        break;
    case ThrottleSession::EditMessage::NamesFileNotSaved:
        ShowNamesWriteFailure();
        break;
    }
}

bool DriveWindow::RunEditor(int n)
{
    // accepted is true only if MarkChanged ran by the time OpenEditor returned.
    bool accepted = false;
    EditorHost host;
    host.RecordNumber = n;
    host.ReferencePos = pos();
    host.DisabledWindows = { this };
    host.TextEditable = false;
    // Trelvi has no help window; a button that does nothing is worse than none.
    host.HelpButton = false;
    host.MarkChanged = [&accepted] { accepted = true; };
    host.AfterClosing = [this] {
        raise();
        activateWindow();
    };
    OpenEditor(session_.Records(), host, dialogs_);
    return accepted;
}

void DriveWindow::RemoteStop()
{
    // Rendered at once, so the stop shows without waiting for the next tick.
    session_.RequestStop();
    Render();
}

void DriveWindow::RequestClose()
{
    // During work the close is only noted, and Work's destructor closes the window when the work
    // ends.
    if (Busy()) {
        flow_ = Flow::WorkingThenClosing;
        return;
    }
    close();
}

void DriveWindow::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        // A names load or an edit runs and the window is disabled.
        event->ignore();
        return;
    }
    // The timer is stopped before Shutdown, so no tick polls the session afterwards.
    timer_.stop();
    session_.Shutdown();
    // Shows the state the session is left in after shutting down.
    Render();
    event->accept();
}

} // namespace tvx
