// Stands in for Trelvi in tests: appends one line with its working directory
// and its arguments to the file named by TRELVI_RECORDER_LOG, then sleeps
// until it is killed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("TRELVI_RECORDER_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << std::filesystem::current_path().string() << '|';
        for (int i = 1; i < argc; ++i)
            out << (i > 1 ? " " : "") << argv[i];
        out << '\n';
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
