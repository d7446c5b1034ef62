// Trelvo: finds and names TVX throttles, keeps vehicle files and starts the
// on-screen throttles. Takes no command-line parameters.
#include "assets.h"
#include "dialogs.h"
#include "fonts.h"
#include "start_data.h"
#include "start_window.h"
#include "throttle_control.h"
#include "translations.h"
#include "trelvo_state.h"
#include "work_folder.h"

#include <QApplication>
#include <QScreen>

#include <memory>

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

    // Trelvi windows left driving by an earlier Trelvo of this folder that
    // crashed: ended (with their stops) before anything here opens a port.
    tvx::EndOrphanedThrottles(state->WorkDir);

    tvx::QtDialogs dialogs;
    tvx::LoadPictureSet();
    tvx::StartWindow window(*state, dialogs);
    QObject::connect(&window, &tvx::StartWindow::Finished, &app, [] { QCoreApplication::exit(0); });
    window.ShowAtStartPos();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->geometry().width() : 0;
    tvx::LoadStartData(*state, dialogs, &window, tvx::AssetDir(), desktopWidth);

    return app.exec();
}
