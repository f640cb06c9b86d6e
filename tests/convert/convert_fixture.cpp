// tests/convert/convert_fixture.cpp
#include "tests/convert/convert_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "convert/btr.h"
#include "convert/btr_format.h"
#include "convert/convert.h"
#include "convert/cv_files.h"

using namespace btrfmt;

bool fixture_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

WriterFile config_file(const Settings& s) {
  WriterFile f;
  f.record_len = kSettingsSize;
  f.keys = {{{{0, 13, kTypeZString}}, kKeyDup | kKeyModifiable}};   // the user name
  f.records = {{std::string(reinterpret_cast<const char*>(&s), sizeof s), ""}};
  return f;
}

namespace {

void put_text(std::string& rec, size_t at, const std::string& text) { rec.replace(at, text.size(), text); }

}  // namespace

// FORUM.DAT's keys: 0 the entry's number, 1 the topic name (any case), 2
// the date (newest first), 3 the SIG number and key 5's text (two
// segments), 4 the SIG number, 5 the text at the entry's start.
WriterFile forum_file(const std::vector<ForumEntry>& entries) {
  WriterFile f;
  f.record_len = 256;
  f.keys = {
      {{{8, 4, kTypeAutoInc}}, 0},
      {{{85, 19, kTypeZString, kKeyNoCase}}, kKeyDup | kKeyModifiable},
      {{{44, 14, kTypeString, kKeyDescending}}, kKeyDup | kKeyModifiable},
      {{{16, 2, kTypeInteger}, {0, 4, kTypeString}}, kKeyDup},
      {{{16, 2, kTypeInteger}}, kKeyDup},
      {{{0, 4, kTypeString}}, kKeyDup},
  };
  int number = 1;
  for (const ForumEntry& e : entries) {
    std::string rec(256, '\0');
    put_text(rec, 0, e.key5.substr(0, 4));
    for (int i = 0; i < 4; i++) rec[size_t(4 + i)] = char(uint32_t(e.kind) >> (8 * i));
    for (int i = 0; i < 4; i++) rec[size_t(8 + i)] = char(number >> (8 * i));
    rec[16] = char(e.sig), rec[17] = char(e.sig >> 8);
    put_text(rec, 18, e.menu_words);
    put_text(rec, 44, e.date);
    put_text(rec, 85, e.topic);
    put_text(rec, 123, e.method);
    f.records.push_back({rec, ""});
    number++;
  }
  return f;
}

WriterFile messages_file() {
  WriterFile f;
  f.record_len = 256;
  f.keys = {{{{0, 4, kTypeInteger}}, 0}};
  return f;
}

Settings ConvertTest::settings() {
  Settings s;
  memset(&s, 0, sizeof s);
  strcpy(s.Username, "MARY");
  strcpy(s.RealName, "Mary Major");
  strcpy(s.DialPfix, kDefaultDialPrefix);
  s.BaudRate = 2400;
  s.CommPort = 2;
  s.Protocol = 4;
  s.SessionFlags = 0x3F;
  s.reserved_1502[0] = 0x5A;   // copied as it stands
  return s;
}

void ConvertTest::SetUp() {
  ScratchDir::SetUp();
  btr_reset();
}

void ConvertTest::TearDown() {
  cv_ops = &kCvLinuxOps;
  btr_reset();
  ScratchDir::TearDown();
}

int ConvertTest::run() {
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  convert_out = out;
  int code = convert_run();
  fclose(out);
  convert_out = stdout;
  out_.assign(buf, len);
  free(buf);
  return code;
}
