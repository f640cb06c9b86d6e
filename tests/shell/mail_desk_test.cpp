// The mail desk: reading, the scan lists and the composer, driven by keys;
// checked on the mailbox's side (records and side files) and on screens.
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "kit/kit.h"
#include "shell/menus.h"
#include "store/mailbox.h"
#include "tests/shell/shell_fixture.h"

namespace {

class MailDesk : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  }

  static void email(const char* notation) {
    keys(notation);
    menu_run(shell_menus.email);
  }

  static std::vector<mail_record> records() {
    std::string dat = read_file(kEmailDat);
    std::vector<mail_record> out(dat.size() / sizeof(mail_record));
    if (!out.empty()) memcpy(out.data(), dat.data(), out.size() * sizeof(mail_record));
    return out;
  }
};

TEST_F(MailDesk, Explore) {
  start_shell();
  email("cALICE<Enter>Hello there<Enter><Enter><Dump>Line one<Enter>Line two<Dump><Esc><Dump>y<Dump>n<Esc>");
  for (const std::string& s : take_screens()) printf("%s\n", s.c_str());
  std::vector<mail_record> r = records();
  ASSERT_EQ(r.size(), 2u);
  printf("%s|%s|%s|%s|%d\n", r[1].to_id, r[1].subject, r[1].status, r[1].from_id, r[1].kind);
  std::string t = read_file("M1.mai");
  for (char c : t) printf("%02x ", (unsigned char)c);
  printf("\n");
}

}  // namespace
