// Stands in for Trelvi in tests: appends one line with its working directory
// and its arguments to the file named by TRELVI_RECORDER_LOG, then one line
// "<arguments>|<line>" for each line that arrives on its standard input,
// and lives until it is ended. Like Trelvi it says "alive" every 100 ms and
// answers a "stop" with "stopping".
//
// TRELVI_RECORDER_SWITCH="<index> <other index> <com>": the recorder started
// for <index> says on its standard output that it drives the other throttle,
// as a Trelvi does after its throttle was switched.
// TRELVI_RECORDER_HOLD=<index>: the recorder started for <index> ignores
// SIGTERM, as a Trelvi does that is busy in a names load.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::mutex outMutex;

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(outMutex);
    std::cout << line << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::string index = argc > 1 ? argv[1] : "";

    if (const char* hold = std::getenv("TRELVI_RECORDER_HOLD"); hold && index == hold)
        std::signal(SIGTERM, SIG_IGN);
    if (const char* change = std::getenv("TRELVI_RECORDER_SWITCH")) {
        std::istringstream words(change);
        std::string from, to, com;
        if (words >> from >> to >> com && from == index)
            Say("drives " + to + ' ' + com);
    }
    std::thread([] {
        for (;;) {
            Say("alive");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();

    const char* log = std::getenv("TRELVI_RECORDER_LOG");
    if (log)
        std::ofstream(log, std::ios::app) << std::filesystem::current_path().string() << '|' << args << '\n';
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "stop")
            Say("stopping");
        if (log)
            std::ofstream(log, std::ios::app) << args << '|' << line << '\n';
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
