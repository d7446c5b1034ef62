/*
 * Checks the start window and the helpers it uses. The tests compare control placement and
 * pictures with a table, check InternetPage's choice of URL, and check where the start window
 * reappears after a child window closes. They also cover drive, help, internet and close-all
 * clicks, Esc stopping trains, and what closing the window ends. The fixture builds a StartWindow
 * over the shared state from ThrottleTest and has its launcher start the recorder program.
 * RecordedArguments and RecorderLines read what the launched throttles logged. UrlCatcher stands
 * in for the browser through QDesktopServices, which needs the moc output included at the end.
 */
#include "start_window.h"

#include "assets.h"
#include "connect_window.h"
#include "help_window.h"
#include "internet_page.h"
#include "library_window.h"
#include "management_window.h"
#include "named_controls.h"
#include "picture_button.h"
#include "program_info.h"
#include "test_dir.h"
#include "throttle_control.h"
#include "throttle_test_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace tvx {

// Receives the URLs the Internet button opens instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // QDesktopServices::setUrlHandler calls this by its name, "Open", so it has to stay a slot
    // with that name. URLs are stored in call order.
    void Open(const QUrl& url) { Urls << url; }
};

namespace {

// An empty Picture means the control's picture is not compared.
struct ControlCase {
    const char* Name;
    QRect Rect;
    const char* ToolTip; // UTF-8
    const char* Picture; // file in the Assets folder, or empty
};

// What a control shows: a picture button's picture or a label's pixmap.
QImage ShownPicture(const QWidget* w)
{
    if (const auto* button = qobject_cast<const PictureButton*>(w))
        return button->Picture().toImage();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().toImage();
    return {};
}

class StartWindowTest : public ThrottleTest {
protected:
    void SetUp() override
    {
        ThrottleTest::SetUp();
        window_ = std::make_unique<StartWindow>(*state_, dialogs_);
        // Throttles launched from this window run the recorder program, so tests can read what
        // each one logged.
        window_->Launcher().SetProgram(QStringLiteral(TRELVI_RECORDER));
        window_->ShowAtStartPos();
    }

    void TearDown() override
    {
        window_.reset();
        ThrottleTest::TearDown();
    }

    // Finds the button by object name. A missing button ends only this helper, through its fatal
    // assertion.
    void Click(const char* name)
    {
        auto* button = window_->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<StartWindow> window_;
};

TEST_F(StartWindowTest, ControlsSitWhereTheTableSays)
{
    const ControlCase cases[] = {
        { "connectButton", { 10, 10, 85, 25 }, "Fahrregler verbinden", "MenuEinstellen.bmp" },
        { "manageButton", { 105, 10, 85, 25 }, "Fahrzeug-Einstellungen verwalten", "MenuVerwalten.bmp" },
        { "driveButton", { 200, 10, 85, 25 }, "Fahrzeuge fahren und einstellen", "MenuFahren.bmp" },
        { "separator", { 0, 45, 294, 5 }, "", "line294x2.bmp" },
        { "helpButton", { 259, 60, 25, 25 }, "Hilfe", "Hilfe.bmp" },
        { "internetButton", { 259, 90, 25, 25 }, "Internet", "Internet.bmp" },
        { "closeAllButton", { 259, 156, 25, 25 }, "Alle Bildschirm-Fahrregler schließen", "WinSchliessen.bmp" },
        { "titleText", { 10, 53, 224, 35 }, "", "" },
        { "logo", { 54, 90, 135, 25 }, "", "logo.bmp" },
        { "supplierText", { 10, 120, 224, 35 }, "", "" },
        { "devicePicture", { 32, 156, 180, 90 }, "", "TVX_Bild.bmp" },
    };
    for (const ControlCase& c : cases) {
        const auto* w = window_->findChild<QWidget*>(QString::fromLatin1(c.Name));
        ASSERT_TRUE(w) << c.Name;
        EXPECT_EQ(w->geometry(), c.Rect) << c.Name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.ToolTip)) << c.Name;
        if (*c.Picture) {
            const QImage file(QDir(AssetDir()).filePath(QString::fromUtf8(c.Picture)));
            ASSERT_FALSE(file.isNull()) << c.Picture;
            // The shown image is converted to the file's format first, so a format difference
            // alone cannot fail the comparison.
            EXPECT_EQ(ShownPicture(w).convertToFormat(file.format()), file) << c.Name;
        }
    }

    test::ExpectNamedControls(window_.get());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Trelvo 1.11"));
    EXPECT_EQ(window_->size(), QSize(294, 260));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_FALSE(window_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window_->pos(), QPoint(50, 50));

    const auto* title = window_->findChild<QLabel*>(QStringLiteral("titleText"));
    EXPECT_EQ(title->text(), QStringLiteral("Trelvo 1.11\nStand " TRELVO_RELEASE_YEAR));
    EXPECT_EQ(title->alignment(), Qt::AlignCenter);
    const auto* supplier = window_->findChild<QLabel*>(QStringLiteral("supplierText"));
    EXPECT_EQ(supplier->text(), SupplierText());
    const auto* device = window_->findChild<QLabel*>(QStringLiteral("devicePicture"));
    EXPECT_EQ(device->frameShadow(), QFrame::Sunken);
}

// InternetPage is checked step by step. A supplier URL always wins. Without one, the order is
// anleitung.html beside the programs, then the installed anleitung.html, then the installed
// anleitung.md, and otherwise an empty URL. A folder that merely has the page's name is not taken.
// On non-Windows systems, the installed folder for root/usr/libexec/trelvo is
// root/usr/share/doc/trelvo.
TEST(InternetPage, TheSuppliersPageElseTheGuideThatComesWithTheProgram)
{
    TestDir dir;
    const QString root = QString::fromStdString(dir.Path().string());
    const QString programs = root + "/usr/libexec/trelvo";
    ASSERT_TRUE(QDir().mkpath(programs));
    const QString installed = InstalledGuideDir(programs);
#ifndef Q_OS_WIN
    EXPECT_EQ(installed, root + "/usr/share/doc/trelvo");
#endif
    ASSERT_TRUE(QDir().mkpath(installed));
    // Creates an empty file and reports whether it could be opened for writing.
    const auto put = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    const QUrl supplier(QStringLiteral("https://bahnbedarf.de/trelvo"));

    EXPECT_TRUE(InternetPage({}, programs).isEmpty()) << "no guide anywhere: nothing to open";
    EXPECT_EQ(InternetPage(supplier.toString(), programs), supplier);
    ASSERT_TRUE(put(installed + "/anleitung.md"));
    EXPECT_EQ(InternetPage({}, programs), QUrl::fromLocalFile(installed + "/anleitung.md"));
    ASSERT_TRUE(put(installed + "/anleitung.html"));
    EXPECT_EQ(InternetPage({}, programs), QUrl::fromLocalFile(installed + "/anleitung.html")) << "the page first";
    ASSERT_TRUE(put(programs + "/anleitung.html"));
    EXPECT_EQ(InternetPage({}, programs), QUrl::fromLocalFile(programs + "/anleitung.html")) << "beside first";
    EXPECT_EQ(InternetPage(supplier.toString(), programs), supplier) << "a supplier's page wins";
    ASSERT_TRUE(QFile::remove(programs + "/anleitung.html"));
    ASSERT_TRUE(QFile::remove(installed + "/anleitung.html"));
    ASSERT_TRUE(QFile::remove(installed + "/anleitung.md"));
    ASSERT_TRUE(QDir().mkpath(installed + "/anleitung.html")) << "a folder of that name";
    EXPECT_TRUE(InternetPage({}, programs).isEmpty());
}

// The start window hides while the connect window is open, and it saves its own position to
// StartWindowPos. The connect window opens at that position, and the start window later reappears
// where the connect window was closed, here (321, 123).
TEST_F(StartWindowTest, ReappearsWhereTheConnectWindowWasClosed)
{
    window_->move(70, 80);
    Click("connectButton");
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(state_->StartWindowPos, (ScreenPoint { 70, 80 }));
    ConnectWindow* connectWindow = nullptr;
    // If more than one visible connect window existed, the last one in the list would be taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<ConnectWindow*>(w); c && c->isVisible())
            connectWindow = c;
    ASSERT_TRUE(connectWindow);
    EXPECT_EQ(connectWindow->pos(), QPoint(70, 80));
    EXPECT_TRUE(state_->ConnectWindowOpen);

    connectWindow->move(321, 123);
    connectWindow->close();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->pos(), QPoint(321, 123));
    EXPECT_FALSE(state_->ConnectWindowOpen);
}

TEST_F(StartWindowTest, ReappearsWhereTheManagementWindowWasClosed)
{
    Click("manageButton");
    EXPECT_FALSE(window_->isVisible());
    QWidget* management = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("tvx::ManagementWindow") && w->isVisible())
            management = w;
    ASSERT_TRUE(management);
    EXPECT_EQ(management->pos(), QPoint(50, 50));

    management->move(200, 150);
    management->close();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->pos(), QPoint(200, 150));
}

TEST_F(StartWindowTest, ButtonsDriveHelpInternetAndCloseAll)
{
    // Device 4 is given a port, so the first drive click launches its throttle with "4 10 350".
    // The second click finds no further device and shows NoFurtherDeviceText.
    state_->DeviceTable[4].ComPort = 5;
    Click("driveButton");
    EXPECT_EQ(RecordedArguments(1), QStringList({ QStringLiteral("4 10 350") }));
    ASSERT_TRUE(state_->DeviceTable[4].Program);
    const auto throttle = state_->DeviceTable[4].Program;

    Click("driveButton");
    EXPECT_EQ(dialogs_.MessageTexts(), QStringList({ NoFurtherDeviceText() }));

    QSignalSpy help(window_.get(), &StartWindow::HelpRequested);
    Click("helpButton");
    EXPECT_EQ(help.count(), 1);

    // The supplier's page, or without one the guide beside the test program
    // (the build puts it there).
    UrlCatcher catcher;
    // The expected page is computed the same way, with the supplier URL and the test program's
    // folder. The handler is set for its scheme only while the button is clicked, so no real
    // browser opens and later tests keep the default handling.
    const QUrl page = InternetPage(QString::fromUtf8(TRELVO_SUPPLIER_URL), QCoreApplication::applicationDirPath());
    ASSERT_FALSE(page.isEmpty());
    QDesktopServices::setUrlHandler(page.scheme(), &catcher, "Open");
    Click("internetButton");
    QDesktopServices::unsetUrlHandler(page.scheme());
    EXPECT_EQ(catcher.Urls, QList<QUrl>({ page }));

    // Close all is expected to end the throttle, clear the device's Program, reset NextDevice to 0
    // and leave the start window visible.
    Click("closeAllButton");
    EXPECT_FALSE(throttle->IsRunning());
    EXPECT_FALSE(state_->DeviceTable[4].Program);
    EXPECT_EQ(state_->NextDevice, 0);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(StartWindowTest, EscStopsEveryTrainAndTheWindowsStay)
{
    state_->DeviceTable[0].ComPort = 1;
    state_->DeviceTable[3].ComPort = 4;
    Click("driveButton");
    Click("driveButton");
    // Reads the two launch lines before Esc. The four lines read after Esc then include the two
    // stop lines.
    RecorderLines(2);
    window_->activateWindow();
    // The key goes to the window only once it is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QStringList stops = RecorderLines(4).filter(QStringLiteral("|stop"));
    // Sorted so the comparison does not depend on which throttle logged its stop first.
    stops.sort();
    EXPECT_EQ(stops, QStringList({ QStringLiteral("0 10 350|stop"), QStringLiteral("3 220 350|stop") }));
    EXPECT_TRUE(state_->DeviceTable[0].Program->IsRunning());
    EXPECT_TRUE(state_->DeviceTable[3].Program->IsRunning());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(StartWindowTest, EscStopsEveryTrainFromEveryTrelvoWindow)
{
    int stops = 0;
    // StopEveryTrain is replaced by a counter, so each Esc can be counted without any throttle
    // running.
    state_->StopEveryTrain = [&stops] { ++stops; };
    // Each window made as its button makes it, kept open: Esc has no other meaning in any of them.
    auto connect = std::make_unique<ConnectWindow>(*state_, dialogs_, [] {});
    auto management = std::make_unique<ManagementWindow>(*state_, dialogs_);
    auto library = std::make_unique<LibraryWindow>(*state_, *management, QStringLiteral("Bibliothek.tfz"));
    auto help = std::make_unique<HelpWindow>(*state_);
    const std::vector<QWidget*> windows { window_.get(), connect.get(), management.get(), library.get(), help.get() };
    for (QWidget* w : windows) {
        // Labels any failure inside the loop with the window's object name.
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const int before = stops;
        QTest::keyClick(w, Qt::Key_Escape);
        // Exactly one call per Esc is expected, in every window listed.
        EXPECT_EQ(stops, before + 1);
        EXPECT_TRUE(w->isVisible()) << "Esc closes nothing";
    }
    library.reset();
}

TEST_F(StartWindowTest, ClosingEndsEveryThrottleAndFinishes)
{
    state_->DeviceTable[1].ComPort = 2;
    Click("driveButton");
    RecorderLines(1);
    const auto throttle = state_->DeviceTable[1].Program;
    ASSERT_TRUE(throttle);

    // Closing the start window must emit Finished once, end the running throttle and clear the
    // device's Program.
    QSignalSpy finished(window_.get(), &StartWindow::Finished);
    window_->close();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(throttle->IsRunning());
    EXPECT_FALSE(state_->DeviceTable[1].Program);
}

} // namespace
} // namespace tvx

#include "start_window_tests.moc"
