// tvxsim: answers in a TVX throttle's place on pseudo-terminals, so that the
// programs and their tests can run without hardware.
#include "sim_options.h"
#include "sim_output.h"
#include "simulator.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int)
{
    StopRequested = 1;
}

// The character tables live in "Assets" beside the programs, or for an
// installed simulator in the installed Assets folder.
std::string AssetDirOfProgram(const char* argv0)
{
    char path[4096] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0);
    const auto slash = exe.rfind('/');
    const std::string programDir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    struct stat st { };
    if (stat((programDir + "/Assets").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return programDir + "/Assets";
#ifdef TRELVO_INSTALLED_ASSETS
    return programDir + "/" TRELVO_INSTALLED_ASSETS;
#else
    return programDir + "/Assets";
#endif
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const auto options = tvx::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tvxsim: %s; %s\n", error.c_str(), tvx::SimUsage());
        return 2;
    }
    if (options->Help) {
        std::printf("%s\n", tvx::SimUsage());
        return 0;
    }

#ifdef __linux__
    // Paced replies need wake-ups to the microsecond, not the default 50 us slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif

    // The stop signals are taken only while the loop waits, so none is lost
    // between the check and the wait.
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction action { };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    tvx::Simulator simulator(*options, AssetDirOfProgram(argv[0]));
    if (!simulator.Start(error)) {
        tvx::WriteWhileRunning(STDERR_FILENO, "tvxsim: " + error + "\n", StopRequested, &waitMask);
        simulator.Shutdown();
        return 1;
    }
    // Serves also when nobody reads the line; a stop signal ends both.
    tvx::WriteWhileRunning(STDOUT_FILENO, "ready\n", StopRequested, &waitMask);
    simulator.Run(StopRequested, &waitMask);
    simulator.Shutdown();
    return 0;
}
