/*
 * On Unix, a self-pipe turns SIGTERM, SIGINT and SIGHUP into a read event. The signal handler
 * writes one byte, and a socket notifier in the event loop drains the pipe and then calls onQuit;
 * on other systems the call does nothing.
 */
#include "quit_signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tvx {

#ifdef Q_OS_UNIX

namespace {

int signalPipe[2] = { -1, -1 };

extern "C" void OnQuitSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void CallOnQuitSignals(std::function<void()> onQuit)
{
    // Only the first call installs anything; if pipe fails, the signals keep their default
    // handling.
    if (signalPipe[0] >= 0 || ::pipe(signalPipe) != 0)
        return;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit = std::move(onQuit)] {
        char buffer[16];
        // Draining every byte makes several signals that arrive together give a single call.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) { }
        onQuit();
    });
    struct sigaction action { };
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(sig, &action, nullptr);
}

#else

void CallOnQuitSignals(std::function<void()>)
{
}

#endif

} // namespace tvx
