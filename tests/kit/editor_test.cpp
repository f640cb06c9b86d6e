// The text editor: typing, moving, wrapping, the full buffer.
#include <cstring>
#include <string>

#include "kit/kit.h"
#include "platform/video.h"
#include "tests/kit/kit_fixture.h"

namespace {

class Editors : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    editor_reset();
    win = win_open(2, 0, 8, 21, "", kWinFrame | kWinShown, 0, 0, 1, ' ');   // 5 rows of 20
  }
  int open(int size, int mode) {
    int e = editor_open(win, size, mode);
    EXPECT_GE(e, 0);
    return e;
  }
  std::string rows(int e) {
    std::string out;
    char row[128];
    for (int r = 0; r < editor_rows(e); r++) {
      editor_row(e, r, row, sizeof row);
      out += row;
      out += editor_row_is_soft(e, r) ? "~" : "|";
    }
    return out;
  }
  int win = -1;
};

int leave_on_f2(int, int key) { return key == kKeyF2 ? kEditorLeave : key == 'z' ? 0 : key; }

}  // namespace

TEST_F(Editors, TypesInsertsAndOverwrites) {
  int e = open(100, kEditInsert);
  keys("helo<Left>l<End><Enter>world<Home><Ins>W<Esc>");
  EXPECT_EQ(editor_run(e), kKeyEsc);
  EXPECT_STREQ(editor_text(e), "hello\nWorld");
  EXPECT_EQ(editor_line(e), 2);
  EXPECT_EQ(editor_column(e), 2);
  EXPECT_EQ(screen_row(4).substr(1, 5), "World");
}

TEST_F(Editors, DeletingKeys) {
  int e = open(100, kEditInsert);
  editor_load(e, "one\ntwo\nthree", 13);
  keys("<Down><Ctrl-Y><End><BS><Home><Del><Esc>");
  editor_run(e);
  EXPECT_STREQ(editor_text(e), "one\nhre");
}

TEST_F(Editors, UpAndDownKeepTheColumn) {
  int e = open(100, kEditInsert);
  editor_load(e, "a long line\nab\nanother line", 27);
  keys("<End><Down><Down><Esc>");
  editor_run(e);
  EXPECT_EQ(editor_line(e), 3);
  EXPECT_EQ(editor_column(e), 12);
}

TEST_F(Editors, WordWrapBreaksAfterBlanks) {
  int e = open(200, kEditInsert | kEditWrap);
  const char* text = "the quick brown fox jumps over the lazy dog\nend";
  editor_load(e, text, strlen(text));
  EXPECT_EQ(rows(e), "the quick brown fox~jumps over the lazy~dog|end|");
  EXPECT_STREQ(editor_text(e), text);   // soft ends live only on the screen
}

TEST_F(Editors, FullBufferSaysSoAndKeepsTheText) {
  int e = open(6, kEditInsert);
  EXPECT_EQ(editor_load(e, "abcdefgh", 8), 1);   // loading stops at the buffer's end
  EXPECT_STREQ(editor_text(e), "abcde");
  keys("<End>x<Enter>");   // the message box waits for a key
  keys("<Esc>");
  editor_run(e);
  EXPECT_STREQ(editor_text(e), "abcde");
  EXPECT_EQ(screen_row(2).find("Edit buffer is full"), std::string::npos);   // the box is gone
}

TEST_F(Editors, ReadOnlyTakesOnlyMovementAndHooksSeeKeysFirst) {
  static int before_calls;
  struct Hooks {
    static void before(int) { before_calls++; }
  };
  before_calls = 0;
  int e = open(100, kEditReadOnly);
  editor_load(e, "fixed\ntext", 10);
  editor_set_hooks(e, Hooks::before, leave_on_f2);
  keys("xz<Del><Down><F2>");
  EXPECT_EQ(editor_run(e), kEditorLeave);
  EXPECT_STREQ(editor_text(e), "fixed\ntext");
  EXPECT_EQ(editor_line(e), 2);
  EXPECT_EQ(before_calls, 5);
}

// A block marked and copied in one editor is pasted in another; a cut takes
// it out; a read-only editor copies but keeps its text.
TEST_F(Editors, BlocksCopyCutAndPasteAcrossEditors) {
  int from = open(100, kEditReadOnly);
  int to = open(100, kEditInsert);
  editor_load(from, "quoted words here", 17);
  keys("<Right><Right><Right><Right><Right><Right><Right><Alt-M><Right><Right><Right><Right><Right><Alt-M>"
       "<Alt-X><Esc>");
  editor_run(from);
  EXPECT_STREQ(editor_text(from), "quoted words here");
  EXPECT_STREQ(editor_paste_text(), "words");
  keys("> <Alt-P> <Alt-P><Esc>");
  editor_run(to);
  EXPECT_STREQ(editor_text(to), "> words words");
  keys("<Home><Alt-M><Right><Right><Alt-X><Esc>");
  editor_run(to);
  EXPECT_STREQ(editor_text(to), "words words");
  EXPECT_STREQ(editor_paste_text(), "> ");
  editor_paste_set("filled", 6);
  keys("<Alt-P><Esc>");
  editor_run(to);
  EXPECT_STREQ(editor_text(to), "filledwords words");
}

// F10 joins the lines of a paragraph up to the empty line that ends it;
// Ctrl-PgUp and Ctrl-PgDn go to the ends of the text.
TEST_F(Editors, ReformatAndTextEnds) {
  int e = open(200, kEditInsert | kEditWrap);
  const char* text = "short\nlines of\ntext\n\nnext para\nstays";
  editor_load(e, text, strlen(text));
  keys("<F10><Esc>");
  editor_run(e);
  EXPECT_STREQ(editor_text(e), "short lines of text\n\nnext para\nstays");
  kit_push_key(256 + 0x76);
  kit_push_key(kKeyEsc);
  editor_run(e);
  EXPECT_EQ(size_t(editor_column(e)), strlen("stays") + 1);
  kit_push_key(256 + 0x84);
  kit_push_key(kKeyEsc);
  editor_run(e);
  EXPECT_EQ(editor_line(e), 1);
  EXPECT_EQ(editor_column(e), 1);
}

TEST_F(Editors, OneKeyAtATimeForACallerThatReadsTheKeys) {
  int e = open(100, kEditReadOnly);
  const char* text = "one\ntwo\nthree\nfour\nfive\nsix\nseven";
  editor_load(e, text, strlen(text));
  editor_set_position(e, strlen(text));
  EXPECT_EQ(editor_key(e, kKeyUp), 1);
  EXPECT_EQ(editor_line(e), 6);
  EXPECT_EQ(editor_key(e, 'x'), 1);   // read only: typing changes nothing
  EXPECT_STREQ(editor_text(e), text);
  EXPECT_EQ(screen_row(7).substr(1, 3), "six");   // drawn at once, the cursor's row in view
  EXPECT_EQ(editor_key(e, kKeyEsc), 0);
}
