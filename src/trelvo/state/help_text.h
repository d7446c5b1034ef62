// The help text "Help.txt": sections separated by marker lines, one section
// per topic of the help window's topic tree, and the walk that picks one
// topic's lines out of it.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

// Lines of the help file that are read; later lines are ignored.
constexpr int HelpLineCount = 1002;
// Topics of the tree; a complete help file holds one section per topic.
constexpr int HelpTopicCount = 49;
constexpr const char* HelpMarker = "---xyz";
constexpr const char* HelpFileName = "Help.txt";

// The tree's window nodes that the help can open on.
constexpr int StartWindowTopic = 0;
constexpr int ConnectWindowTopic = 4;
constexpr int ManagementWindowTopic = 9;
constexpr int EditorWindowTopic = 43;

// A help line is cut after this many bytes when it is read. Real lines are
// a sentence long; the pane wraps a line in time that grows with the square
// of its length when it has no blanks (a line of 2 MB took 16 s), so a line
// of megabytes from a damaged file would freeze the window.
constexpr std::size_t HelpLineMaxBytes = 4096;

// Windows-1252 lines; entries past the end of the file are empty.
using HelpLines = std::array<std::string, HelpLineCount>;

// Reads the first HelpLineCount lines of the file into lines (each cut to
// HelpLineMaxBytes) and empties the entries after the file's last line. When the file cannot be opened it
// returns false and lines keep what they held.
bool ReadHelpText(const std::filesystem::path& path, HelpLines& lines);

// The pane's lines for topic (-1: none selected): first a line of one blank,
// then each line of the topic's section indented by three blanks. A marker
// right after a marker does not count as one and shows as text. The walk
// looks no further than entry 1000, or 1001 right after a marker in 1000.
std::vector<std::string> HelpTopicLines(const HelpLines& lines, int topic);

// Sections as the walk counts them: one more than the markers that count.
int CountHelpSections(const HelpLines& lines);

// The topics the help selects in turn when it opens, each expanded; the last
// stays selected: the start window's node, then the node of each open window
// from the outside in.
std::vector<int> HelpTopicsToSelect(bool connectWindowOpen, bool managementWindowOpen, bool editorWindowOpen);

} // namespace tvx
