// A temporary folder of one test in one process: the shuffled run and the single tests run side by side.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace civtest {

/// temp/civ_<prefix>_<process>_<test name>; the caller creates and removes it.
inline std::filesystem::path TempDir(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? info->name() : "none";
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::temp_directory_path() /
         ("civ_" + prefix + "_" + std::to_string(::getpid()) + "_" + name);
}

}  // namespace civtest
