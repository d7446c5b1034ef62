// A fresh temporary folder per test, removed afterwards: the one helper for
// temporary folders in the tests without Qt.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

namespace tvx {

class TestDir {
public:
    TestDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("tvxtest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TestDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

namespace testing {

// A fixture that gives each test its own TestDir.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.emplace(); }
    void TearDown() override { dir_.reset(); }

    const std::filesystem::path& Dir() const { return dir_->Path(); }

private:
    std::optional<TestDir> dir_;
};

} // namespace testing

// Writes bytes as they are, bypassing the file layer under test.
inline void Spit(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// How many entries a folder holds: a save must leave no temporary file.
inline std::size_t EntriesIn(const std::filesystem::path& dir)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

} // namespace tvx
