// A folder of this fuzzing process for the files its target reads, removed
// at exit; in memory where the system offers /dev/shm.
#pragma once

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
