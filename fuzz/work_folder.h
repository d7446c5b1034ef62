// A folder of this fuzzing process for the files its target reads, removed
// at exit; in memory where the system offers /dev/shm.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

struct WorkFolder {
    explicit WorkFolder(const std::string& target)
    {
        const std::filesystem::path shm = "/dev/shm";
        path = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path /= target + "-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
    }
    ~WorkFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// Writes the fuzzer's bytes as a file, plainly: the safe save's flush to disk
// would make each run slow.
inline void PutFile(const std::filesystem::path& file, const void* data, std::size_t size)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
}
