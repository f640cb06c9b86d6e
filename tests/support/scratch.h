// tests/support/scratch.h -- a fresh scratch directory per test.
//
// The program keeps its files in the current directory, so each test that
// touches files runs inside a new empty directory, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;   // absolute path of the scratch directory
  std::string home_;  // the directory the test started in
};

// Small file helpers for fixtures.
void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
