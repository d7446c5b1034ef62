// Trelvo: finds and names TVX throttles, keeps vehicle files and starts the
// on-screen throttles. Takes no command-line parameters.
#include "assets.h"
#include "dialogs.h"
#include "fonts.h"
#include "quit_signals.h"
#include "start_data.h"
#include "start_window.h"
#include "system_serial_port.h"
#include "throttle_control.h"
#include "throttle_registry.h"
#include "throttle_watcher.h"
#include "translations.h"
#include "trelvo_state.h"
#include "work_folder.h"

#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <memory>

namespace {

// Qt ends the program through exit() when the display connection is lost:
// every Trelvi is asked to close as its close box would (each stops its
// train), and a port Trelvo holds (a transfer) gets the stop.
void StopTrainsAtExit()
{
    tvx::ThrottleWatcher::AskAllToClose();
    tvx::SendImmediateStopOnOpenPorts();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvo"));
    tvx::InstallGermanQtTranslation(app);
    // The start window only hides while a sub-window runs; the program ends
    // when the start window is closed, not when the last window disappears.
    QApplication::setQuitOnLastWindowClosed(false);
    {
        // Started from the Windows start menu: into the user's working folder
        // before anything reads or writes a file there.
        tvx::QtDialogs dialogs;
        if (!tvx::EnterUserWorkFolder(dialogs))
            return 1;
    }

    // Large (the record table) and alive for the whole run.
    auto state = std::make_unique<tvx::TrelvoState>();
    tvx::LoadFonts();

    // Trelvi windows an earlier Trelvo of this folder left behind (crash,
    // kill, lost display): ended, and every throttle they drove stopped,
    // before anything here opens a port.
    const tvx::RegistryFolder runFolder = tvx::FindRegistryFolder();
    const tvx::RecoveryReport recovered = tvx::RecoverAbandonedThrottles(state->WorkDir);

    tvx::QtDialogs dialogs;
    tvx::LoadPictureSet();
    tvx::StartWindow window(*state, dialogs);
    QObject::connect(&window, &tvx::StartWindow::Finished, &app, [] { QCoreApplication::exit(0); });
    window.ShowAtStartPos();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->geometry().width() : 0;
    tvx::LoadStartData(*state, dialogs, &window, tvx::AssetDir(), desktopWidth);

    // Told with the throttles' names, then the records go.
    tvx::ReportRecovery(*state, dialogs, &window, recovered);
    tvx::ForgetRecovered(runFolder.Path, recovered, window.Throttles().Watcher());
    if (runFolder.Path.empty() && !runFolder.Tried.empty())
        dialogs.Notify(&window, tvx::WarningTitle, tvx::RecoveryOffText(QString::fromStdString(runFolder.Tried)));

    tvx::CallOnQuitSignals([&window] { window.QuitFromOutside(); });
    std::atexit(StopTrainsAtExit);
    return app.exec();
}
