// The tty backend on a pty pair made by socat, with lock files in a
// directory of the test's own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "serial_fixture.h"

namespace {

class TtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_use_real();
    serial_reset_all();
    char tmpl[] = "/tmp/orvik-tty-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    near_ = dir_ + "/near";
    far_ = dir_ + "/far";
    lock_ = dir_ + "/LCK..near";
    socat_ = fork();
    if (socat_ == 0) {
      std::string a = "pty,raw,echo=0,link=" + near_;
      std::string b = "pty,raw,echo=0,link=" + far_;
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && (access(near_.c_str(), F_OK) || access(far_.c_str(), F_OK)); i++) {
      usleep(50000);
    }
    ASSERT_EQ(access(near_.c_str(), F_OK), 0) << "socat made no pty pair";
    far_fd_ = open(far_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(far_fd_, 0);
    termios tio;
    tcgetattr(far_fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(far_fd_, TCSANOW, &tio);
    setenv("ORVIK_COM1", near_.c_str(), 1);
    setenv("ORVIK_LOCKDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    com_close_all();
    serial_reset_all();
    unsetenv("ORVIK_COM1");
    unsetenv("ORVIK_LOCKDIR");
    if (far_fd_ >= 0) close(far_fd_);
    stop_socat();
    unlink(lock_.c_str());
    rmdir(dir_.c_str());
  }
  void stop_socat() {
    if (socat_ <= 0) return;
    kill(socat_, SIGTERM);
    waitpid(socat_, nullptr, 0);
    socat_ = -1;
  }
  void write_lock(long pid) {
    FILE* f = fopen(lock_.c_str(), "w");
    fprintf(f, "%10ld\n", pid);
    fclose(f);
  }
  long lock_pid() {
    FILE* f = fopen(lock_.c_str(), "r");
    if (!f) return -1;
    long pid = -1;
    if (fscanf(f, "%ld", &pid) != 1) pid = -1;
    fclose(f);
    return pid;
  }
  std::string read_far(size_t n) {
    std::string got;
    TimerHandle t = timer_alloc();
    timer_set(t, 30);
    char buf[256];
    while (got.size() < n && !timer_expired(t)) {
      ssize_t k = read(far_fd_, buf, sizeof buf);
      if (k > 0) got.append(buf, size_t(k));
    }
    timer_free(t);
    return got;
  }
  std::string read_near(size_t n) {
    std::string got;
    TimerHandle t = timer_alloc();
    timer_set(t, 30);
    while (got.size() < n && !timer_expired(t)) {
      if (com_rx_ready()) got += char(com_get());
    }
    timer_free(t);
    return got;
  }
  std::string dir_, near_, far_, lock_;
  pid_t socat_ = -1;
  int far_fd_ = -1;
};

TEST_F(TtyTest, BytesSettingsAndTheLockFile) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1) << notify_session_text();
  EXPECT_EQ(lock_pid(), long(getpid()));
  com_set_line(2400, 7, 2, 1);
  int probe = open(near_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios tio;
  ASSERT_EQ(tcgetattr(probe, &tio), 0);
  close(probe);
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B2400));   // (a pty keeps 8 bits, no parity)
  com_set_line(38400, 8, 0, 1);
  com_put_string("to the far end");
  EXPECT_EQ(read_far(14), "to the far end");
  ASSERT_EQ(write(far_fd_, "\x00\xff\x13\x11 back", 9), 9);
  EXPECT_EQ(read_near(9), std::string("\x00\xff\x13\x11 back", 9));
  EXPECT_EQ(com_carrier(), 1);
  com_remove(0);
  EXPECT_EQ(access(lock_.c_str(), F_OK), -1) << "the lock goes with the port";
}

TEST_F(TtyTest, LiveLockRefusesWithTheOwnersPid) {
  write_lock(long(socat_));
  EXPECT_EQ(com_install(0, 8192, 4096), 0);
  std::string said = notify_session_text();
  EXPECT_NE(said.find("COM1: " + near_ + " is in use by process " + std::to_string(socat_)),
            std::string::npos)
      << said;
  EXPECT_EQ(lock_pid(), long(socat_)) << "someone else's lock is left alone";
  EXPECT_EQ(com_install(0, 8192, 4096), 0) << "and the port can be tried again";
}

TEST_F(TtyTest, StaleLockIsTakenOver) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);   // its pid now names no process
  write_lock(long(child));
  ASSERT_EQ(com_install(0, 8192, 4096), 1) << notify_session_text();
  EXPECT_EQ(lock_pid(), long(getpid()));
}

TEST_F(TtyTest, MissingDeviceFailsCleanly) {
  setenv("ORVIK_COM1", (dir_ + "/nothing").c_str(), 1);
  EXPECT_EQ(com_install(0, 8192, 4096), 0);
  EXPECT_NE(strstr(notify_session_text(), "Cannot open"), nullptr);
  EXPECT_EQ(access(lock_.c_str(), F_OK), -1);
  EXPECT_EQ(access((dir_ + "/LCK..nothing").c_str(), F_OK), -1) << "no lock left behind";
}

// Every way out releases the lock: a fatal misuse of the driver, a signal.
TEST_F(TtyTest, LockIsReleasedOnFatalExitAndSignals) {
  auto install_then = [](void (*end)()) {
    if (com_install(0, 8192, 4096) != 1) _exit(10);
    end();
  };
  EXPECT_EXIT(install_then([] { com_install(0, 64, 64); }), ::testing::ExitedWithCode(3),
              "Port already installed");
  EXPECT_EQ(access(lock_.c_str(), F_OK), -1);
  EXPECT_EXIT(install_then([] { raise(SIGTERM); }), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(access(lock_.c_str(), F_OK), -1);
}

TEST_F(TtyTest, VanishedFarEndNeverHangs) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  close(far_fd_);
  far_fd_ = -1;
  stop_socat();
  EXPECT_EQ(read_near(1), "");
  for (int i = 0; i < 10000; i++) com_put('z');
  EXPECT_EQ(com_carrier(), 0);
}

}  // namespace
