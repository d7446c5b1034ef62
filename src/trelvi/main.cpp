// Trelvi, the on-screen throttle: one process per throttle, started by
// Trelvo as "trelvi <index> <x> <y>".
#include "assets.h"
#include "char_tables.h"
#include "command_line.h"
#include "dialogs.h"
#include "drive_window.h"
#include "encoding.h"
#include "qt_serial_port.h"
#include "quit_signals.h"
#include "throttle_session.h"
#include "translations.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvi"));
    tvx::InstallGermanQtTranslation(app);
    tvx::QtDialogs dialogs;

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const tvx::ThrottleArguments arguments = tvx::ParseThrottleArguments(args);
    if (!tvx::IsThrottleIndex(arguments.ThrottleIndex)) {
        dialogs.Message(nullptr, QStringLiteral("Warnung"),
            QString::fromUtf8("Fahrregler Nr. %1 gibt es nicht!\n"
                              "Trelvi bedient die Fahrregler 0 bis 16.")
                .arg(arguments.ThrottleIndex));
        return 2;
    }

    tvx::QtSerialPort port;
    auto session = std::make_unique<tvx::ThrottleSession>(port, ".");
    tvx::LoadPictureSet();
    if (!session->ReadSettings())
        dialogs.Message(nullptr, QStringLiteral("Warnung"), QString::fromLatin1(tvx::SettingsReadFailedText));
    tvx::LoadCharTables(tvx::ToPath(tvx::AssetDir()), session->Tables());
    QFont font(QStringLiteral("Arial"), 8);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);

    session->SetThrottleIndex(arguments.ThrottleIndex);
    if (session->ReadNames() == tvx::NamesOutcome::CreateFailed)
        dialogs.Message(
            nullptr, QStringLiteral("Warnung"), QStringLiteral("Tfz-Namen-Datei konnte nicht gespeichert werden!"));
    session->OpenPort();

    tvx::DriveWindow window(*session, dialogs);
    window.move(arguments.X, arguments.Y);
    window.show();
    tvx::CallOnQuitSignals([&window] { window.RequestClose(); });
    window.StartPolling();
    const int code = app.exec();
    // The window's close has stopped the train and closed the port; a
    // signal that came without a window closing still must not leave it running.
    session->ClosePort();
    return code;
}
