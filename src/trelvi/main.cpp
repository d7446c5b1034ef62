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

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The session while the event loop runs; the exit hook needs it.
tvx::ThrottleSession* runningSession = nullptr;

// Qt ends the program through exit() when the display connection is lost
// (the X server went away, the session was closed): the train stops as it
// would at the window's close, and Trelvo hears how that went.
void StopTrainAtExit()
{
    if (runningSession && !runningSession->IsShutDown())
        runningSession->Shutdown();
}

} // namespace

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
    // Trelvo hears which throttle this window drives, that it is alive and
    // how it ended, and may ask for a stop; nobody listens when Trelvi was
    // started by hand.
    tvx::DriveWindow* drive = nullptr;
    tvx::TrelvoChannel* channelPtr = nullptr;
    tvx::TrelvoChannel channel([&drive, &session, &channelPtr] {
        // Taken: said at once, before the stop's exchange, which may wait
        // for a silent throttle.
        channelPtr->Send(tvx::StoppingLine());
        if (drive)
            drive->RemoteStop();
        else
            session->RequestStop();
    });
    channelPtr = &channel;
    session->OnDrive = [&channel](int index, int comPort) { channel.Send(tvx::DrivesLine(index, comPort)); };
    session->OnEnd = [&channel](bool stopAnswered) { channel.Send(tvx::EndLine(stopAnswered)); };
    if (!tvx::PrepareThrottle(*session, dialogs, arguments, tvx::AssetDir()))
        return 2;

    tvx::DriveWindow window(*session, dialogs);
    drive = &window;
    window.OnTick = [&channel] { channel.Alive(); };
    window.move(arguments.X, arguments.Y);
    window.show();
    tvx::CallOnQuitSignals([&window] { window.RequestClose(); });
    runningSession = session.get();
    std::atexit(StopTrainAtExit);
    window.StartPolling();
    const int code = app.exec();
    runningSession = nullptr;
    // The window's close has stopped the train and closed the port.
    session->ClosePort();
    return code;
}
