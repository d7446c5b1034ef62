// Trelvi's names file from any bytes: no crash, every name one line, and
// what was read writes back to a file that reads the same.
#include "names_file.h"
#include "text_file.h"
#include "work_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& WorkDir()
{
    static const WorkFolder folder("fuzz_names_file");
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = WorkDir() / "TFZnames0.tnf";
    PutFile(file, data, size);

    auto table = std::make_unique<tvx::RecordTable>();
    if (!tvx::ReadNamesFile(file, *table))
        std::abort();
    for (int n = 1; n <= tvx::RecordCount; ++n) {
        if ((*table)[static_cast<std::size_t>(n)].Name.find_first_of("\r\n") != std::string::npos)
            std::abort();
    }
    // The names file's layout, as WriteNamesFile makes it.
    std::vector<std::string> lines;
    for (int n = 1; n <= tvx::RecordCount; ++n)
        lines.push_back(tvx::OneLine((*table)[static_cast<std::size_t>(n)].Name));
    const std::string written = tvx::JoinCrLf(lines);
    const std::filesystem::path copy = WorkDir() / "TFZnames1.tnf";
    PutFile(copy, written.data(), written.size());
    auto again = std::make_unique<tvx::RecordTable>();
    if (!tvx::ReadNamesFile(copy, *again))
        std::abort();
    for (int n = 1; n <= tvx::RecordCount; ++n) {
        if ((*table)[static_cast<std::size_t>(n)].Name != (*again)[static_cast<std::size_t>(n)].Name)
            std::abort();
    }
    return 0;
}
