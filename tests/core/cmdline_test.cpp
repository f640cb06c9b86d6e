// The command line: colour choice, FTP start and the option table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/cmdline.h"
#include "core/settings.h"

namespace {

struct Argv {
  std::vector<std::string> args;
  std::vector<char*> argv;
  explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
    args.insert(args.begin(), "orvik");
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  int argc() { return int(args.size()); }
};

class Cmdline : public ::testing::Test {
 protected:
  void SetUp() override {
    app_reset();
    memset(cfg, 0, sizeof *cfg);
    cfg->CommPort = 2;
  }
  void parse(std::vector<std::string> a) {
    Argv r(std::move(a));
    cmdline_options(r.argc(), r.argv.data());
  }
};

TEST_F(Cmdline, Flags) {
  struct Case {
    std::vector<std::string> args;
    int16_t App::*flag;
  };
  const Case cases[] = {
      {{"exit"}, &App::exit_after_session}, {{"EXIT"}, &App::exit_after_session},
      {{"q"}, &App::quiet},                 {{"quit"}, &App::quiet},
      {{"z"}, &App::ws_delete_after_ftp},   {{"v"}, &App::vt100_on},
      {{"NOLOGGING"}, &App::log_off},       {{"MYJOB.CMD"}, &App::command_file_pending},
      {{"job.cmd"}, &App::command_file_pending},
  };
  for (const Case& c : cases) {
    app_reset();
    parse(c.args);
    EXPECT_EQ(app.*c.flag, 1) << c.args[0];
  }
  parse({"x.Cmd"});
  EXPECT_EQ(int(app.command_file_pending), 1) << "unchanged from the last case";
  app_reset();
  parse({"x.Cmd", "nolo"});
  EXPECT_EQ(int(app.command_file_pending), 0);
  EXPECT_EQ(int(app.log_off), 0);
  parse({"MYJOB.CMD"});
  EXPECT_STREQ(app.command_file_name, "MYJOB.CMD");
}

TEST_F(Cmdline, PortIrqAndBase) {
  parse({"com3", "irq5", "0x3E8"});
  EXPECT_EQ(int(cfg->CommPort), 3);
  EXPECT_FALSE(settings_dirty);
  EXPECT_EQ(int(app.irq_override), 5);
  EXPECT_EQ(int(app.base_override), 0x3E8);

  const struct {
    std::vector<std::string> args;
    int irq, base, port;
  } cases[] = {
      {{"irq"}, 0, 0, 2},           {{"irq7", "01750"}, 7, 01750, 2},
      {{"irq4", "1000"}, 4, 1000, 2}, {{"com5"}, 0, 0, 2},
      {{"com0"}, 0, 0, 2},          {{"COM1"}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    app_reset();
    cfg->CommPort = 2;
    parse(c.args);
    EXPECT_EQ(int(app.irq_override), c.irq) << c.args[0];
    EXPECT_EQ(int(app.base_override), c.base) << c.args[0];
    EXPECT_EQ(int(cfg->CommPort), c.port) << c.args[0];
  }
}

TEST_F(Cmdline, Pacing) {
  const struct {
    std::vector<std::string> args;
    int lw, cw;
  } cases[] = {
      {{"lw"}, 1, 0},        {{"lw", "5"}, 5, 0}, {{"lw7"}, 7, 0},
      {{"cw", "3"}, 0, 3},   {{"lw0", "x"}, 1, 0}, {{"cw", "lw", "4"}, 4, 1},
  };
  for (const auto& c : cases) {
    app_reset();
    parse(c.args);
    EXPECT_EQ(int(app.line_wait), c.lw) << c.args[0];
    EXPECT_EQ(int(app.char_wait), c.cw) << c.args[0];
  }
}

TEST_F(Cmdline, FtpAndBaud) {
  Argv r({"ftp", "9600"});
  EXPECT_TRUE(cmdline_ftp_first(r.argc(), r.argv.data()));
  cmdline_options(r.argc(), r.argv.data());
  EXPECT_EQ(int(app.ftp_mode), 1);
  EXPECT_EQ(int(cfg->BaudRate), 9600);

  app_reset();
  cfg->BaudRate = 0;
  parse({"FTP"});
  EXPECT_EQ(int(cfg->BaudRate), 2400);
  Argv later({"v", "ftp"});
  EXPECT_FALSE(cmdline_ftp_first(later.argc(), later.argv.data()));
}

TEST_F(Cmdline, ColourChoice) {
  Argv one({"1"}), twelve({"12"}), two_args({"1", "v"}), none({});
  EXPECT_EQ(cmdline_colour(one.argc(), one.argv.data()), 1);
  EXPECT_EQ(cmdline_colour(twelve.argc(), twelve.argv.data()), 0);
  EXPECT_EQ(cmdline_colour(two_args.argc(), two_args.argv.data()), 0);
  EXPECT_EQ(cmdline_colour(none.argc(), none.argv.data()), 0);
}

}  // namespace
