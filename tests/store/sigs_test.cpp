// tests/store/sigs_test.cpp -- SIGS.DAT and the topic table.
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "store/fields.h"
#include "store/owned.h"
#include "store/sigs.h"
#include "tests/store/store_fixture.h"
#include "tests/support/file_faults.h"

namespace {

using SigsTest = StoreTest;

std::vector<sig_record> sig_records() {
  std::string bytes = read_file("SIGS.DAT");
  std::vector<sig_record> out(bytes.size() / kSigRecordSize);
  memcpy(out.data(), bytes.data(), out.size() * kSigRecordSize);
  return out;
}

void install(const char* name) {
  int i = cfg->SigCount;
  field_set(cfg->SigName[i], sizeof cfg->SigName[i], name, 19);
  cfg->SigFlags[i] = uint16_t(0x100 + i);
  cfg->SigHighMsg[i] = 1000 + i;
  current_sig = i;
  sig_install();
  cfg->SigCount++;
}

TEST_F(SigsTest, InstallingFillsTheStartUpRecordThenAppends) {
  EXPECT_EQ(read_file("SIGS.DAT"), std::string(kSigRecordSize, '\0'));
  install("PCSIG");
  EXPECT_EQ(read_file("SIGS.DAT").size(), size_t(kSigRecordSize));
  EXPECT_STREQ(notify_last_status(), "PCSIG SIG Installed.");
  install("AMIGA");
  auto recs = sig_records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_STREQ(recs[0].sig_name, "PCSIG");
  EXPECT_EQ(int(recs[1].sig_number), 1);
  EXPECT_STREQ(recs[1].sig_name, "AMIGA");
}

TEST_F(SigsTest, RemovingTheSecondOfFourRenumbersTheRest) {
  for (const char* n : {"ZERO", "ONE", "TWO", "THREE"}) install(n);
  current_sig = 2;
  sig_record_load();
  topic_add("TopicOfTwo");
  sig_record_save();
  sig_remove();
  auto recs = sig_records();
  ASSERT_EQ(recs.size(), 3u);
  const char* names[] = {"ZERO", "ONE", "THREE"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(int(recs[size_t(i)].sig_number), i);
    EXPECT_STREQ(recs[size_t(i)].sig_name, names[i]);
    EXPECT_STREQ(cfg->SigName[i], names[i]);
  }
  EXPECT_EQ(int(cfg->SigFlags[2]), 0x103);
  EXPECT_EQ(int(cfg->SigHighMsg[2]), 1003);
  EXPECT_EQ(cfg->SigName[3][0], 0);
  EXPECT_EQ(int(cfg->SigCount), 3);
  EXPECT_EQ(current_sig, 0);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_FALSE(file_exists("SIGS.$$$"));
}

TEST_F(SigsTest, TruncatedTableIsReportedAndNothingIsLost) {
  for (const char* n : {"ZERO", "ONE", "TWO"}) install(n);
  std::string full = read_file("SIGS.DAT");
  std::string cut = full.substr(0, kSigRecordSize * 2 + 500);
  write_file("SIGS.DAT", cut);
  current_sig = 0;
  ASSERT_EQ(sig_record_load(), 0);
  current_sig = 2;
  EXPECT_EQ(sig_record_load(), 1);
  EXPECT_NE(std::string(notify_last_status()).find("SIGS.DAT"), std::string::npos);
  EXPECT_STREQ(sig_table.rec.sig_name, "ZERO");   // still SIG 0's record, in SIG 0's place
  sig_record_save();
  EXPECT_EQ(read_file("SIGS.DAT"), cut);
  // Removing a SIG whose copy cannot be made leaves the settings alone.
  current_sig = 1;
  sig_remove();
  EXPECT_EQ(int(cfg->SigCount), 3);
  EXPECT_STREQ(cfg->SigName[1], "ONE");
  EXPECT_EQ(read_file("SIGS.DAT"), cut);
}

TEST_F(SigsTest, RemovingUnderFailingWritesLosesNoSig) {
  // The table is copied and the copy takes its place in one step: a failure
  // anywhere leaves SIGS.DAT and the settings as they were.
  std::string before;
  fault_loop(
      FileFault{},
      [&] {
        remove("SIGS.DAT");
        memset(cfg, 0, sizeof *cfg);
        sig_table_reset();
        sig_table_startup();
        for (const char* n : {"ZERO", "ONE", "TWO"}) install(n);
        before = read_file("SIGS.DAT");
        current_sig = 1;
      },
      [&] { sig_remove(); },
      [&](bool fired) {
        EXPECT_FALSE(file_exists("SIGS.$$$"));
        auto recs = sig_records();
        if (cfg->SigCount == 3) {
          EXPECT_TRUE(fired);
          EXPECT_EQ(read_file("SIGS.DAT"), before);
          EXPECT_STREQ(cfg->SigName[1], "ONE");
        } else {
          ASSERT_EQ(recs.size(), 2u);
          EXPECT_STREQ(recs[1].sig_name, "TWO");
          EXPECT_STREQ(cfg->SigName[1], "TWO");
        }
      });
  // The last SIG: a fresh table of one empty record, or the old one.
  fault_loop(
      FileFault{},
      [&] {
        remove("SIGS.DAT");
        memset(cfg, 0, sizeof *cfg);
        sig_table_reset();
        sig_table_startup();
        install("ONLY");
        before = read_file("SIGS.DAT");
        current_sig = 0;
      },
      [&] { sig_remove(); },
      [&](bool) {
        EXPECT_EQ(read_file("SIGS.DAT"), cfg->SigCount == 1 ? before : std::string(kSigRecordSize, '\0'));
      });
}

TEST_F(SigsTest, TopicTableHoldsSixteen) {
  for (int i = 0; i < 20; i++) {
    std::string name = "Topic number " + std::to_string(i) + " with a long name";
    EXPECT_EQ(topic_add(name.c_str()), i < kMaxTopics ? i : -1);
  }
  EXPECT_EQ(int(sig_table.rec.topic_count), kMaxTopics);
  EXPECT_STREQ(sig_table.rec.topic_name[15], "Topic number 15 wit");
  EXPECT_EQ(int(sig_table.rec.topic_read[15]), 1);
  EXPECT_EQ(int(sig_table.rec.topic_update[15]), 1);
  EXPECT_EQ(topic_lookup("topic number 1"), 1);
  EXPECT_EQ(topic_lookup("Nothing"), -1);
}

TEST_F(SigsTest, RemovingATopicMovesTheRestUp) {
  topic_add("Alpha");
  topic_add("Beta");
  topic_add("Gamma");
  strcpy(sig_table.rec.topic_date[2], "01-DEC-2026 10:00");
  sig_table.rec.topic_update[2] = 0;
  sig_record save = sig_table.rec;
  EXPECT_EQ(topic_remove("Zeta"), 1);
  EXPECT_EQ(memcmp(&save, &sig_table.rec, sizeof save), 0);
  EXPECT_EQ(settings_dirty, 0);
  EXPECT_EQ(topic_remove("Be"), 0);
  EXPECT_EQ(int(sig_table.rec.topic_count), 2);
  EXPECT_STREQ(sig_table.rec.topic_name[1], "Gamma");
  EXPECT_STREQ(sig_table.rec.topic_date[1], "01-DEC-2026 10:00");
  EXPECT_EQ(int(sig_table.rec.topic_update[1]), 0);
  EXPECT_EQ(sig_table.rec.topic_name[2][0], 0);
  EXPECT_EQ(settings_dirty, 1);
}

TEST_F(SigsTest, TopicSelectResults) {
  EXPECT_EQ(topic_select(1), 0);   // no topics
  EXPECT_STREQ(words.line, "General");
  EXPECT_EQ(notify_beep_count(), 1);
  topic_add("Dated");
  topic_add("Undated");
  topic_add("Excluded");
  topic_set_date(0, "5-DEC-2026 09:30");
  strcpy(sig_table.rec.topic_date[1], "NONE");
  sig_table.rec.topic_update[2] = 0;
  struct {
    int n, result;
    const char* line;
  } cases[] = {
      {1, 1, "Dated"}, {2, 99, "Undated"}, {3, 100, "General"}, {4, 0, "General"},
      {300, 3, "General"}, {0, 0, "Dated"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(topic_select(c.n), c.result);
    EXPECT_STREQ(words.line, c.line);
  }
  EXPECT_STREQ(sig_table.reference_date, "5-DEC-2026 09:30");
  topic_picker_install([](const sig_record&) { return 2; });
  topic_select(0);
  EXPECT_STREQ(words.line, "Excluded");
  topic_picker_install(nullptr);
}

TEST_F(SigsTest, MenuWordsAndReadMethodAreSaved) {
  install("PCSIG");
  sig_set_menu_words("GRO CUS AND MORE WORDS");
  sig_set_read_method("SINCE 12/01");
  sig_record_clear();
  EXPECT_STREQ(sig_get_menu_words(), "GRO CUS AND ");
  EXPECT_STREQ(sig_table.rec.read_method, "SINCE 12/01");
}

}  // namespace

namespace {

// The program's own file names, as received files must never take them:
// fixed names, numbered ones, each SIG's by its file stem, in any case.
TEST_F(SigsTest, OwnedNamesCoverEveryFileOfTheProgramAndNoDownload) {
  snprintf(cfg->SigName[0], sizeof cfg->SigName[0], "TECH Support");
  snprintf(cfg->SigName[5], sizeof cfg->SigName[5], "Games");
  const struct {
    const char* name;
    int owned;
  } cases[] = {
      {"ORVIK.CFG", 1},    {"orvik.cfg", 1},   {"Email.Dat", 1},    {"EMAIL.TXT", 1},
      {"SIGS.DAT", 1},     {"tech.frm", 1},    {"TECH.DBS", 1},     {"Games.DMP", 1},
      {"GAMES.TMP", 1},    {"games.tpc", 1},   {"TECH.DB", 1},      {"SESSION.TMP", 1},
      {"MAIL.TMP", 1},     {"session.log", 1}, {"SAV0012.BIN", 1},  {"sav0012.003", 1},
      {"NOTEPAD.TXT", 1},  {"notepad5.txt", 1}, {"FRIENDS.DIS", 1}, {"myjob.cmd", 1},
      {"M17.MAI", 1},      {"m17.cc", 1},      {"TMP2.UPL", 1},     {"FAX001.PCX", 1},
      {"IMPORT.MRK", 1},   {"PARTIAL.LST", 1}, {"pip", 1},
      // downloads and other names are the sender's to use
      {"TMP1.BIN", 0},     {"DAT0001.BIN", 0}, {"Default.TMP", 0},  {"TECHX.FRM", 0},
      {"SUPPORT.FRM", 0},  {"readme.txt", 0},  {"SAV0X.BIN", 0},    {"M.MAI", 0},
      {"EMAIL.DA", 0},     {"NOTEPAD.TX", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(owned_name(c.name), c.owned) << c.name;
}

}  // namespace
