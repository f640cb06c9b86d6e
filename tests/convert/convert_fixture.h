// tests/convert/convert_fixture.h -- what the converter's tests share: the
// earlier product's files built with the test writer, and the converter's
// run in-process with its output kept.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "tests/convert/btr_writer.h"
#include "tests/support/scratch.h"

bool fixture_exists(const std::string& path);

// FORUM.DAT entries as the converter reads them.
struct ForumEntry {
  int32_t kind = 0;       // offset 4: 0 for SIG and topic entries
  int16_t sig = 0;        // offset 16
  std::string menu_words; // offset 18
  std::string date;       // offset 44
  std::string topic;      // offset 85
  std::string method;     // offset 123
  std::string key5;       // offset 0: the text of key 5 (4 bytes)
};

// A configuration with a user and no SIGs.
Settings base_settings();

// The files' definitions, as the earlier product made them.
WriterFile config_file(const Settings& s);   // CONFIG.DAT with that one record
WriterFile forum_file(const std::vector<ForumEntry>& entries);
WriterFile messages_file();

class ConvertTest : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  int run();                 // convert_run(); its output in out_
  std::string out_;
};

// The earlier product's directory of the main case: three SIGs, one with
// code "OTH" and menu words, one with a download method and 18 topics,
// one without FORUM.DAT entries.
Settings three_sigs();
std::vector<ForumEntry> three_sigs_forum();
void write_product_dir(const Settings& s, const std::vector<ForumEntry>& forum);
