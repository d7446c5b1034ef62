#include "start_window.h"

#include "connect_window.h"
#include "internet_page.h"
#include "management_window.h"
#include "picture_button.h"
#include "program_info.h"
#include "throttle_control.h"
#include "window_flags.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

namespace tvx {

QString SupplierText()
{
    // Only what the build sets: no made-up name or address fills a gap.
    QStringList lines;
    for (const char* part : { TRELVO_SUPPLIER_NAME, TRELVO_SUPPLIER_URL }) {
        if (*part != '\0')
            lines << QString::fromUtf8(part);
    }
    return lines.join(QLatin1Char('\n'));
}

StartWindow::StartWindow(TrelvoState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, MainWindowFlags)
    , state_(state)
    , dialogs_(dialogs)
    , throttles_(state)
    , help_(state)
{
    state_.StopEveryTrain = [this] { StopAllTrains(throttles_); };
    setObjectName(QStringLiteral("startWindow"));
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    setFixedSize(294, 260);
    CreateControls();
    move(state_.StartWindowPos.X, state_.StartWindowPos.Y);
}

StartWindow::~StartWindow()
{
    state_.StopEveryTrain = nullptr;
}

void StartWindow::CreateControls()
{
    auto* connectButton = MakePictureButton(this, QStringLiteral("connectButton"), { 10, 10, 85, 25 },
        QStringLiteral("MenuEinstellen.bmp"), QStringLiteral("Fahrregler verbinden"));
    auto* manageButton = MakePictureButton(this, QStringLiteral("manageButton"), { 105, 10, 85, 25 },
        QStringLiteral("MenuVerwalten.bmp"), QStringLiteral("Fahrzeug-Einstellungen verwalten"));
    auto* driveButton = MakePictureButton(this, QStringLiteral("driveButton"), { 200, 10, 85, 25 },
        QStringLiteral("MenuFahren.bmp"), QStringLiteral("Fahrzeuge fahren und einstellen"));
    MakePictureLabel(this, QStringLiteral("separator"), { 0, 45, 294, 5 }, QStringLiteral("line294x2.bmp"));
    auto* helpButton = MakePictureButton(
        this, QStringLiteral("helpButton"), { 259, 60, 25, 25 }, QStringLiteral("Hilfe.bmp"), QStringLiteral("Hilfe"));
    auto* internetButton = MakePictureButton(this, QStringLiteral("internetButton"), { 259, 90, 25, 25 },
        QStringLiteral("Internet.bmp"), QStringLiteral("Internet"));
    auto* closeAllButton = MakePictureButton(this, QStringLiteral("closeAllButton"), { 259, 156, 25, 25 },
        QStringLiteral("WinSchliessen.bmp"), QString::fromUtf8("Alle Bildschirm-Fahrregler schließen"));

    auto* title = new QLabel(QString::fromLatin1(ProgramTitle) + QStringLiteral("\nStand " TRELVO_RELEASE_YEAR), this);
    title->setObjectName(QStringLiteral("titleText"));
    title->setGeometry(10, 53, 224, 35);
    title->setAlignment(Qt::AlignCenter);

    MakePictureLabel(this, QStringLiteral("logo"), { 54, 90, 135, 25 }, QStringLiteral("logo.bmp"));

    auto* supplier = new QLabel(SupplierText(), this);
    supplier->setObjectName(QStringLiteral("supplierText"));
    supplier->setGeometry(10, 120, 224, 35);
    supplier->setAlignment(Qt::AlignCenter);

    auto* device
        = MakePictureLabel(this, QStringLiteral("devicePicture"), { 32, 156, 180, 90 }, QStringLiteral("TVX_Bild.bmp"));
    device->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    connect(connectButton, &QPushButton::clicked, this, &StartWindow::OpenConnectWindow);
    connect(manageButton, &QPushButton::clicked, this, &StartWindow::OpenManagementWindow);
    connect(driveButton, &QPushButton::clicked, this,
        [this] { StartThrottleProgram(throttles_, dialogs_, launcher_, this); });
    connect(helpButton, &QPushButton::clicked, this, &StartWindow::HelpRequested);
    connect(internetButton, &QPushButton::clicked, this, &StartWindow::OpenInternetPage);
    connect(closeAllButton, &QPushButton::clicked, this, [this] { CloseAllThrottles(throttles_); });
    // Esc stops every train a Trelvi of this session drives; the throttle
    // windows stay open.
    auto* stopAll = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopAll->setContext(Qt::WindowShortcut);
    connect(stopAll, &QShortcut::activated, this, [this] { state_.StopEveryTrain(); });
    connect(this, &StartWindow::HelpRequested, this, [this] { help_.OpenHelp(); });
}

void StartWindow::ShowAtStartPos()
{
    const QPoint framePos(state_.StartWindowPos.X, state_.StartWindowPos.Y);
    if (frameOffset_) {
        // StartWindowPos is an outer-frame position. A window shown again
        // after hiding is placed by its client area (X11 window managers
        // keep the client where it is asked to be), so place the client
        // where it sits inside a frame at that position; a plain move would
        // bring the window back a frame's width left and a title bar higher.
        setGeometry(QRect(framePos + *frameOffset_, size()));
    } else {
        move(framePos);
    }
    setVisible(true);
}

void StartWindow::LeaveForSubWindow()
{
    state_.StartWindowPos = { pos().x(), pos().y() };
    frameOffset_ = geometry().topLeft() - frameGeometry().topLeft();
    hide();
}

void StartWindow::OpenConnectWindow()
{
    LeaveForSubWindow();
    auto* window = new ConnectWindow(state_, dialogs_, [this] { CloseAllThrottles(throttles_); });
    connect(window, &ConnectWindow::Closed, this, &StartWindow::ShowAtStartPos);
    connect(window, &ConnectWindow::HelpRequested, this, &StartWindow::HelpRequested);
    window->Open();
}

void StartWindow::OpenManagementWindow()
{
    LeaveForSubWindow();
    auto* window = new ManagementWindow(state_, dialogs_);
    connect(window, &ManagementWindow::Closed, this, &StartWindow::ShowAtStartPos);
    connect(window, &ManagementWindow::HelpRequested, this, &StartWindow::HelpRequested);
    window->show();
}

void StartWindow::OpenInternetPage()
{
    // Neither waited for nor checked: a browser that does not come up is the
    // user's to notice.
    const QUrl page = InternetPage(QString::fromUtf8(TRELVO_SUPPLIER_URL), QCoreApplication::applicationDirPath());
    if (!page.isEmpty())
        QDesktopServices::openUrl(page);
}

void StartWindow::QuitFromOutside()
{
    CloseAllThrottles(throttles_);
    // The sub-windows go first; one that stays open (its file's changes not
    // to be lost) keeps the program running.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && !w->close())
            return;
    }
    close();
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    std::vector<ThrottleLoss> unanswered;
    CloseAllThrottles(throttles_, SystemClock(), &unanswered);
    // The program ends with this window: the warning is read before it goes.
    ReportLosses(state_, dialogs_, this, unanswered, true);
    event->accept();
    emit Finished();
}

} // namespace tvx
