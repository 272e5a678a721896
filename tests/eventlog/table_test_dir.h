// A fresh folder per test for the table-file tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/safe_file.h"
#include "support/temp_folder.h"

namespace sky {

// Gives each test its own temporary folder, with helpers that write files below it and read them
// back. A failed access fails the test but lets it run on.
class TableDirTest : public ::testing::Test {
 protected:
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

  test::TempFolder temp_{"sky_eventlog"};
  // Must stay declared after temp_: members are initialised in declaration order, and this one
  // reads temp_.
  const std::filesystem::path dir_ = temp_.path();
};

}  // namespace sky
