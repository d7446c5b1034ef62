#include "help_text.h"

#include "text_file.h"

namespace tvx {

namespace {

constexpr int LastWalkedLine = HelpLineCount - 2;

} // namespace

bool ReadHelpText(const std::filesystem::path& path, HelpLines& lines)
{
    std::vector<std::string> read;
    if (!ReadTextLines(path, read, lines.size()))
        return false;
    // Emptied first: lines of an earlier, longer file would otherwise show as
    // part of the last topic.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = i < read.size() ? std::move(read[i]) : std::string();
        if (lines[i].size() > HelpLineMaxBytes) {
            lines[i].resize(HelpLineMaxBytes);
            lines[i].shrink_to_fit();
        }
    }
    return true;
}

std::vector<std::string> HelpTopicLines(const HelpLines& lines, int topic)
{
    std::vector<std::string> shown { " " };
    int k = topic;
    for (int i = 0; i <= LastWalkedLine; ++i) {
        if (lines[static_cast<std::size_t>(i)] == HelpMarker) {
            // The line after the marker takes its place in this same step,
            // so a second marker right after it counts as text.
            --k;
            ++i;
        }
        if (k == 0)
            shown.push_back("   " + lines[static_cast<std::size_t>(i)]);
        if (k == -1)
            break;
    }
    return shown;
}

int CountHelpSections(const HelpLines& lines)
{
    int sections = 1;
    for (int i = 0; i <= LastWalkedLine; ++i) {
        if (lines[static_cast<std::size_t>(i)] == HelpMarker) {
            ++sections;
            ++i;
        }
    }
    return sections;
}

std::vector<int> HelpTopicsToSelect(bool connectWindowOpen, bool managementWindowOpen, bool editorWindowOpen)
{
    std::vector<int> topics { StartWindowTopic };
    if (connectWindowOpen)
        topics.push_back(ConnectWindowTopic);
    if (managementWindowOpen)
        topics.push_back(ManagementWindowTopic);
    if (editorWindowOpen)
        topics.push_back(EditorWindowTopic);
    return topics;
}

} // namespace tvx
