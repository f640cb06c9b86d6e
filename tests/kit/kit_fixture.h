// tests/kit/kit_fixture.h -- a fresh kit on a headless keyboard for each test.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Every kit module reset; keys come from the notation given to keys().
// Running out of keys throws, so a test that waits too long fails at once.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  static void keys(const char* notation);
  static std::string screen_row(int row);   // the 80 characters of a screen row
};
