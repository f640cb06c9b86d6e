// Menus: moving, running, toggles, leaving, hooks.
#include "kit/kit.h"
#include "platform/video.h"
#include "tests/kit/kit_fixture.h"

namespace {

int ran[8];
int16_t flag_a = 1, flag_b = 0;

int act(int item) {
  ran[item]++;
  return 0;
}
int flip(int) {
  menu_toggle_current();
  return kResultRedraw;
}

constexpr MenuAttrs kAttrs = {15, 0x70, 0x13, 0x17};

class Menus : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    for (int& r : ran) r = 0;
    flag_a = 1;
    flag_b = 0;
    pull = menu_create(3, 10, "", kMenuPulldown | kMenuFrame, kAttrs, "NO HELP");
    menu_item_add(pull, "Alpha", 0, kItemAction, act, -1, nullptr, "help of alpha");   // 0
    menu_item_add(pull, "", 0, kItemSeparator, nullptr, -1, nullptr, nullptr);         // 1
    menu_item_add(pull, "Bravo", kKeyF3, kItemAction, act, -1, nullptr, nullptr);      // 2
    menu_item_add(pull, "Beta", 0, kItemAction | kItemLeave, act, -1, nullptr, nullptr);  // 3
    menu_item_add(pull, "Flag A", 0, kItemToggle, flip, -1, &flag_a, nullptr);         // 4
    menu_item_add(pull, "Flag B", 0, kItemToggle, nullptr, -1, &flag_b, nullptr);      // 5
    help = win_open(24, 0, 24, 79, "", kWinShown, 0, 0, 1, ' ');
    kit_set_help_window(help);
  }
  int pull = -1, help = -1;
};

int filter_calls;
int swallow_x(int key) {
  filter_calls++;
  if (key == 'x') return 0;
  if (key == 'z') return kMenuLeave;
  return key;
}

}  // namespace

TEST_F(Menus, ArrowsSkipSeparatorsAndWrap) {
  keys("<Down><Enter><Up><Enter><Up><Enter><Esc>");
  EXPECT_EQ(menu_run(pull), 0);
  EXPECT_EQ(ran[2], 1);   // Alpha -> (separator) -> Bravo
  EXPECT_EQ(ran[0], 1);   // back over the separator to Alpha
  EXPECT_EQ(flag_b, 1);   // and round to the last item
}

TEST_F(Menus, HotKeyMovesFirstLetterRunsWhenUnique) {
  keys("<F3><Enter>a<Esc>");
  EXPECT_EQ(menu_run(pull), 0);
  EXPECT_EQ(ran[2], 1);
  EXPECT_EQ(ran[0], 1);   // only Alpha starts with A
  keys("bb<Enter>");       // Bravo and Beta: the letter only moves
  EXPECT_EQ(menu_run(pull), 1);   // Beta leaves the menu after its action
  EXPECT_EQ(ran[3], 1);
  EXPECT_EQ(ran[2], 1);
}

TEST_F(Menus, TogglesShowTheirMarkAndFlip) {
  keys("<Up><Up><Enter><Down><Enter><Esc>");
  menu_run(pull);
  EXPECT_EQ(flag_a, 0);   // its action flipped it
  EXPECT_EQ(flag_b, 1);   // no action: the kit flipped it
  EXPECT_EQ(menu_window(pull), -1);   // closed after the run
}

TEST_F(Menus, WindowShowsItemsWithMarksAndHelp) {
  struct Probe {
    static int look(int key) {
      if (key != 'L') return key;
      const int m = menu_running();
      const int top = 3 + 1;
      std::string alpha, flag;
      for (int c = 11; c < 11 + 9; c++) alpha += char(video.cells[top][c].ch);
      for (int c = 11; c < 11 + 9; c++) flag += char(video.cells[top + 4][c].ch);
      EXPECT_EQ(alpha, "  Alpha  ");
      EXPECT_EQ(flag, std::string(" ") + char(kToggleMark) + "Flag A ");
      EXPECT_EQ(video.cells[top][12].attr, 0x70);   // the selection bar
      EXPECT_EQ(video.cells[top + 2][12].attr, 15);
      EXPECT_EQ(m, 0);
      return 0;
    }
  };
  menu_set_hooks(Probe::look, nullptr);
  keys("L<Esc>");
  menu_run(pull);
  EXPECT_EQ(screen_row(24).substr(0, 13), "help of alpha");
}

TEST_F(Menus, HooksSeeKeysFirstAndCanLeave) {
  filter_calls = 0;
  menu_set_hooks(swallow_x, swallow_x);
  keys("x<Enter>z");
  EXPECT_EQ(menu_run(pull), 1);
  EXPECT_EQ(ran[0], 1);
  EXPECT_EQ(filter_calls, 4);   // x, Enter twice (after-key and before-Enter), z
}

TEST_F(Menus, SubmenuRunsInsideAndKnowsItsParent) {
  static int sub_parent;
  struct Sub {
    static int record(int) {
      sub_parent = menu_parent(menu_running());
      return 0;
    }
  };
  int bar = menu_create(1, 1, "", kMenuBar | kMenuFrame, kAttrs, "NO HELP");
  int sub = menu_create(3, 1, "", kMenuPulldown | kMenuFrame, kAttrs, "NO HELP");
  menu_item_add(bar, "One", 0, kItemSubmenu, nullptr, sub, nullptr, nullptr);
  menu_item_add(sub, "Inner", 0, kItemAction, Sub::record, -1, nullptr, nullptr);
  keys("<Enter><Enter><Esc><Esc>");
  sub_parent = -2;
  EXPECT_EQ(menu_run(bar), 0);
  EXPECT_EQ(sub_parent, bar);
  EXPECT_EQ(screen_row(2).substr(2, 5), "     ");   // everything closed again
}
