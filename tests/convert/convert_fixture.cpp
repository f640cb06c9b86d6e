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

Settings base_settings() {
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

Settings three_sigs() {
  Settings s = base_settings();
  s.SigCount = 3;
  strcpy(s.SigName[0], "IBMPRO Forum");
  strcpy(s.SigCode[0], "OTH");
  s.SigFlags[0] = 0x00BF;
  strcpy(s.SigName[1], "MACSIG");
  strcpy(s.SigCode[1], "MAC");
  s.SigFlags[1] = 0x01BF;
  strcpy(s.SigName[2], "Quiet Corner");
  strcpy(s.SigCode[2], "QUI");
  s.SigFlags[2] = 0x00BF;
  s.SigHighMsg[1] = 4711;
  return s;
}

std::vector<ForumEntry> three_sigs_forum() {
  std::vector<ForumEntry> e;
  // SIG entries: key 5 below "0000".
  e.push_back({0, 0, "GRO IBM", "", "", "READ NEW NS FT", "    "});
  e.push_back({0, 1, "NOT THESE", "", "", "SINCE 01/05", "    "});
  // SIG 0's topics, with one of SIG 1's among them, and a "00" heading.
  e.push_back({0, 0, "", "", "00 Topics of the SIG", "", "0001"});
  e.push_back({0, 0, "", "no date here", "General", "", "0002"});
  e.push_back({0, 1, "", "", "Elsewhere", "", "0003"});
  e.push_back({0, 0, "", "12-JAN-1994 10:30", "Hardware and Peripherals", "", "0004"});
  // SIG 1: 18 topics, only 16 of which fit its record.
  for (int i = 1; i <= 18; i++) {
    char name[20], key[5];
    snprintf(name, sizeof name, "Topic %02d", i);
    snprintf(key, sizeof key, "01%02d", i);
    e.push_back({0, 1, "", "", name, "", key});
  }
  // An entry of another sort ends the scan: SIG 0's topic after it is not read.
  e.push_back({7, 0, "", "", "Not a topic", "", "9000"});
  e.push_back({0, 0, "", "", "Too Late", "", "9500"});
  return e;
}

void write_product_dir(const Settings& s, const std::vector<ForumEntry>& forum) {
  btr_write_file("CONFIG.DAT", config_file(s));
  btr_write_file("FORUM.DAT", forum_file(forum));
  btr_write_file("MESSAGES.DAT", messages_file());
  write_file("MESSAGES.TXT", "\r\n");
}
