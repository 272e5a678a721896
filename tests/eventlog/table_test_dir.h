// A fresh folder per test for the table-file tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/safe_file.h"

namespace sky {

class TableDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("sky_eventlog_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Put(const std::filesystem::path& relative, std::string_view bytes) {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(WriteFileReplacing(path, bytes));
    return path;
  }
  std::string Read(const std::filesystem::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
  }

  std::filesystem::path dir_;
};

}  // namespace sky
