// Trelvi, the on-screen throttle: one process per throttle, started by
// Trelvo as "trelvi <index> <x> <y>".
#include "assets.h"
#include "command_line.h"
#include "dialogs.h"
#include "drive_window.h"
#include "fonts.h"
#include "quit_signals.h"
#include "system_serial_port.h"
#include "throttle_session.h"
#include "throttle_start.h"
#include "translations.h"
#include "trelvo_channel.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvi"));
    tvx::InstallGermanQtTranslation(app);
    tvx::LoadFonts();
    tvx::LoadPictureSet();

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const tvx::ThrottleArguments arguments = tvx::ParseThrottleArguments(args);

    tvx::QtDialogs dialogs;
    tvx::SystemSerialPort port;
    auto session = std::make_unique<tvx::ThrottleSession>(port, ".");
    // Trelvo hears which throttle this window drives and how it ended, and
    // may ask for a stop; nobody listens when Trelvi was started by hand.
    tvx::DriveWindow* drive = nullptr;
    tvx::TrelvoChannel channel([&drive] {
        if (drive)
            drive->RemoteStop();
    });
    session->OnDrive = [&channel](int index, int comPort) { channel.Send(tvx::DrivesLine(index, comPort)); };
    session->OnEnd = [&channel](bool stopAnswered) { channel.Send(tvx::EndLine(stopAnswered)); };
    if (!tvx::PrepareThrottle(*session, dialogs, arguments, tvx::AssetDir()))
        return 2;

    tvx::DriveWindow window(*session, dialogs);
    drive = &window;
    window.move(arguments.X, arguments.Y);
    window.show();
    tvx::CallOnQuitSignals([&window] { window.RequestClose(); });
    window.StartPolling();
    const int code = app.exec();
    // The window's close has stopped the train and closed the port.
    session->ClosePort();
    return code;
}
