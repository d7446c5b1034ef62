// The help text from any bytes: no crash, every topic's pane lines are the
// blank line and then indented text, and the sections counted match the
// topics that show text.
#include "help_text.h"
#include "work_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const WorkFolder folder("fuzz_help_text");
    const std::filesystem::path file = folder.path / tvx::HelpFileName;
    PutFile(file, data, size);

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
