// Opening huge or damaged files: time and extra memory of the readers.
// Creates sparse 1 GiB files in the temporary folder and removes them after.
//
//   build/bin/file_read_bench [size in MiB, default 1024]

#include "settings.h"
#include "text_file.h"
#include "vehicle_files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

long PeakRssKiB()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the read in a child process, so that each case has its own peak.
void Measure(const char* name, const std::function<bool()>& readFile)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long before = PeakRssKiB();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = readFile();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long extra = PeakRssKiB() - before;
        char line[256];
        const int n = std::snprintf(line, sizeof line, "| %s | %s | %.1f ms | %.1f MiB |\n", name,
            ok ? "read" : "refused", ms, static_cast<double>(extra) / 1024.0);
        if (write(fds[1], line, static_cast<std::size_t>(n)) != n)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    if (n > 0) {
        buffer[n] = '\0';
        std::fputs(buffer, stdout);
    }
}

// A file of the given size whose first headBytes are real, the rest a hole.
void MakeFile(const std::filesystem::path& path, const std::string& head, std::uintmax_t size)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
    }
    std::filesystem::resize_file(path, size);
}

} // namespace

int main(int argc, char** argv)
{
    const std::uintmax_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::uintmax_t size = mib * 1024 * 1024;
    const auto dir = std::filesystem::temp_directory_path() / ("tvx-read-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "gross.tfz";

    std::printf("file size %ju MiB (sparse)\n\n| case | result | time | extra memory |\n|---|---|---|---|\n", mib);

    std::string emptyLines;
    for (int i = 0; i < 4 * 1024 * 1024; ++i)
        emptyLines += "\r\n";
    MakeFile(file, emptyLines, size);
    Measure("vehicle file, empty lines", [&] {
        auto table = std::make_unique<tvx::RecordTable>();
        return tvx::ReadVehicleFile(file, *table, tvx::FirstFileRecord);
    });
    Measure("Trelvo.ini, empty lines", [&] {
        tvx::StoredDeviceTable table;
        return tvx::ReadSettingsForThrottle(file, table);
    });

    MakeFile(file, "", size); // one line of NUL bytes without an end
    Measure("vehicle file, no line end", [&] {
        auto table = std::make_unique<tvx::RecordTable>();
        return tvx::ReadVehicleFile(file, *table, tvx::FirstFileRecord);
    });

    // Nearly the largest file still read: an 8 MiB name, then the other lines.
    std::string hugeName(tvx::MaxTextFileBytes - 65536, 'x');
    hugeName += "\r\n";
    for (int i = 1; i < 2550; ++i)
        hugeName += "0\r\n";
    MakeFile(file, hugeName, size);
    Measure("vehicle file, 8 MiB name", [&] {
        auto table = std::make_unique<tvx::RecordTable>();
        return tvx::ReadVehicleFile(file, *table, tvx::FirstFileRecord);
    });

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
