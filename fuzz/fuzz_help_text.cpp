// The help text from any bytes: no crash, every topic's pane lines are the
// blank line and then indented text, and the sections counted match the
// topics that show text.
#include "help_text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A folder of this process for the file it reads, removed at exit.
struct WorkFolder {
    WorkFolder()
    {
        const std::filesystem::path shm = "/dev/shm";
        path = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path /= "fuzz_help_text-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
    }
    ~WorkFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const WorkFolder folder;
    const std::filesystem::path file = folder.path / tvx::HelpFileName;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);

    auto lines = std::make_unique<tvx::HelpLines>();
    (*lines)[0] = "left over from an earlier file";
    if (!tvx::ReadHelpText(file, *lines))
        std::abort();
    const int sections = tvx::CountHelpSections(*lines);
    if (sections < 1 || sections > tvx::HelpLineCount)
        std::abort();
    for (int topic = -1; topic <= tvx::HelpTopicCount + 1; ++topic) {
        const std::vector<std::string> shown = tvx::HelpTopicLines(*lines, topic);
        if (shown.empty() || shown[0] != " " || shown.size() > static_cast<std::size_t>(tvx::HelpLineCount) + 1)
            std::abort();
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (shown[i].compare(0, 3, "   ") != 0)
                std::abort();
        }
        if ((topic < 0 || topic >= sections) && shown.size() != 1)
            std::abort();
    }
    return 0;
}
