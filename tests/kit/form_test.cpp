// Forms, fields, pick lists and the date check.
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit.h"
#include "platform/video.h"
#include "tests/kit/kit_fixture.h"

namespace {

int upper_calls;
int refuse_short(char* text) {
  upper_calls++;
  return text[0] == ' ' ? 1 : 0;
}

class Forms : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    win = win_open(5, 5, 15, 60, "", kWinFrame | kWinShown, 0, 0, 1, ' ');
    form = form_create(win);
    strcpy(name, "old   ");
    strcpy(digits, "12");
  }
  int win = -1, form = -1;
  char name[8];
  char digits[4];
};

}  // namespace

TEST_F(Forms, EditsAreCopiedBackOnlyWhenNotAbandoned) {
  field_define(form, 0, 0, "xxxxxx", name, nullptr, "", -1);
  field_define(form, 1, 0, "99", digits, nullptr, "", -1);
  keys("new<Enter>x7<Enter>");   // 'x' is refused in a digit field
  EXPECT_EQ(form_read(form), 0);
  EXPECT_STREQ(name, "new   ");
  EXPECT_STREQ(digits, "72");
  EXPECT_EQ(kit_beep_count(), 1);
}

TEST_F(Forms, DigitPictureBeepsAndEscKeepsTheBuffer) {
  field_define(form, 1, 0, "99", digits, nullptr, "", -1);
  keys("a9<Esc>");
  EXPECT_EQ(form_read(form), 1);
  EXPECT_STREQ(digits, "12");
  EXPECT_EQ(kit_beep_count(), 1);
  form_accept_edits(form);   // the edits can still be taken afterwards
  EXPECT_STREQ(digits, "92");
}

TEST_F(Forms, CheckKeepsTheCursorUntilItAccepts) {
  strcpy(name, "      ");
  upper_calls = 0;
  field_define(form, 0, 0, "xxxxxx", name, refuse_short, "", -1);
  keys("<Enter><Enter>ok<Enter>");
  EXPECT_EQ(form_read(form), 0);
  EXPECT_EQ(upper_calls, 3);
  EXPECT_STREQ(name, "ok    ");
}

TEST_F(Forms, BackspaceAndDelShiftTheText) {
  strcpy(name, "abcdef");
  field_define(form, 0, 0, "xxxxxx", name, nullptr, "", -1);
  keys("<Right><Right><BS><Del><End>Z<Enter>");
  EXPECT_EQ(form_read(form), 0);
  EXPECT_STREQ(name, "adefZ ");   // b and c gone, Z after the last character
}

TEST_F(Forms, ScrollingFieldShowsTheCursorEnd) {
  char wide[20];
  memset(wide, ' ', 16);
  wide[16] = 0;
  int f = field_define(form, 2, 0, "xxxxxxxxxxxxxxxx", wide, nullptr, "", -1);
  field_set_width(form, f, 5);
  keys("abcdefgh<Enter>");
  EXPECT_EQ(form_read(form), 0);
  EXPECT_EQ(std::string(wide, 8), "abcdefgh");
  EXPECT_EQ(screen_row(8).substr(6, 6), "abcde ");   // not drawn past its width
}

TEST_F(Forms, PickListFieldTakesTheChoice) {
  const PickItem items[] = {{"Tymnet", "Tymnet"}, {"SprintNet", "SprintNet"}, {"Direct", "Direct"}};
  int list = picklist_create("3 30 3 2 Connect Via", items, 3);
  char route[12] = "         ";
  field_define(form, 0, 0, "xxxxxxxxx", route, nullptr, "", list);
  keys("q<Down><Enter>");   // typed keys do nothing; starts on item 2
  EXPECT_EQ(form_read(form), 0);
  EXPECT_STREQ(route, "Direct   ");
  keys("<Esc>");
  EXPECT_EQ(form_read(form), 1);   // Esc in the list abandons the form
}

TEST_F(Forms, PickListKeepsToTheScreen) {
  const PickItem items[] = {{"one", "1"}, {"two", "2"}};
  int list = picklist_create("24 78 2 1 Far Away", items, 2);
  static int top_seen;
  struct Probe {
    static void look() {
      for (int r = 0; r < 25; r++) {
        if (video.cells[r][79].ch == 191) top_seen = r;   // the list's top-right corner
      }
    }
  };
  top_seen = -1;
  kit_set_idle_hook(Probe::look);
  keys("<Down><Enter>");
  EXPECT_EQ(picklist_run(list), 1);
  EXPECT_EQ(top_seen, 21);
  keys("<Esc>");
  EXPECT_EQ(picklist_run(list), -1);
}

TEST_F(Forms, LongListFitsTheScreenTakesNewItemsAndScrolls) {
  char names[30][8];
  PickItem items[30];
  for (int i = 0; i < 30; i++) {
    snprintf(names[i], sizeof names[i], "ITEM%02d", i);
    items[i] = {names[i], names[i]};
  }
  int list = picklist_create("5 10 32 1 Long", items, 2);
  picklist_set_items(list, items, 30);
  static int top_seen;
  static bool last_shown;
  struct Probe {
    static void look() {
      for (int r = 0; r < 25; r++) {
        if (video.cells[r][10].ch == 218) top_seen = r;   // the list's top-left corner
        std::string row;
        for (int c = 11; c < 19; c++) row += char(video.cells[r][c].ch);
        if (row == " ITEM29 ") last_shown = true;
      }
    }
  };
  top_seen = -1;
  last_shown = false;
  kit_set_idle_hook(Probe::look);
  std::string down;
  for (int i = 0; i < 29; i++) down += "<Down>";
  keys((down + "<Enter>").c_str());
  EXPECT_EQ(picklist_run(list), 29);
  EXPECT_EQ(picklist_last(list), 29);
  EXPECT_EQ(top_seen, 0);
  EXPECT_TRUE(last_shown);
  keys("<Esc>");
  EXPECT_EQ(picklist_run(list), -1);
  EXPECT_EQ(picklist_last(list), -1);
}

TEST(DateCheck, ValidDatesAndTheBlankDate) {
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"12/31/99", 0}, {"02/29/96", 0}, {"00/00/00", 0}, {"  /  /  ", 0},
      {"02/29/97", 1}, {"13/01/99", 1}, {"04/31/99", 1}, {"00/12/99", 1}, {"1/1/99", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(date_check(c.text), c.result) << c.text;
}
