// A fresh folder per test, removed again afterwards.
#pragma once

#include "test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace tvx::testing {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.emplace(); }
    void TearDown() override { dir_.reset(); }

    const std::filesystem::path& Dir() const { return dir_->Path(); }

private:
    std::optional<TestDir> dir_;
};

} // namespace tvx::testing
