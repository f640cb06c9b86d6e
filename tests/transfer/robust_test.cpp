// tests/transfer/robust_test.cpp -- what the remote cannot be trusted
// with: hostile file names, a broken link, a noisy line.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "tests/support/scratch.h"
#include "tests/transfer/peers.h"
#include "transfer/crc.h"
#include "transfer/zframe.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// ---- a scripted sender that sends whatever names it is given ----

int get_byte(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return -1;
  uint8_t c;
  return read(fd, &c, 1) == 1 ? c : -2;
}

bool wait_for(int fd, int want) {
  for (int c; (c = get_byte(fd, 15000)) >= 0;)
    if (c == want) return true;
  return false;
}

void put(int fd, const std::vector<uint8_t>& b) { ASSERT_EQ(write(fd, b.data(), b.size()), ssize_t(b.size())); }

std::vector<uint8_t> ymodem_block(int number, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(3 + data.size() + 2);
  b[0] = uint8_t(data.size() == 1024 ? 0x02 : 0x01);
  b[1] = uint8_t(number);
  b[2] = uint8_t(~number);
  std::copy(data.begin(), data.end(), b.begin() + 3);
  uint16_t crc = crc16_block(0, data.data(), data.size());
  b[3 + data.size()] = uint8_t(crc >> 8);
  b[4 + data.size()] = uint8_t(crc);
  return b;
}

std::vector<uint8_t> header_for(const std::string& name, size_t length) {
  std::vector<uint8_t> h(name.begin(), name.end());
  h.push_back(0);
  std::string rest = std::to_string(length) + " 0 0 0";
  h.insert(h.end(), rest.begin(), rest.end());
  h.push_back(0);
  return h;
}

void ymodem_send_names(int fd, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::vector<uint8_t> b0 = header_for(name, 7);
    b0.resize(b0.size() > 128 ? 1024 : 128, 0);   // a long header goes as a 1K block 0
    ASSERT_TRUE(wait_for(fd, 'C'));
    put(fd, ymodem_block(0, b0));
    ASSERT_TRUE(wait_for(fd, 0x06));
    ASSERT_TRUE(wait_for(fd, 'C'));
    std::vector<uint8_t> data(1024, 0x1A);
    memcpy(data.data(), "payload", 7);
    put(fd, ymodem_block(1, data));
    ASSERT_TRUE(wait_for(fd, 0x06));
    put(fd, {0x04});
    ASSERT_TRUE(wait_for(fd, 0x06));
  }
  ASSERT_TRUE(wait_for(fd, 'C'));
  put(fd, ymodem_block(0, std::vector<uint8_t>(128, 0)));
  wait_for(fd, 0x06);
}

int fd_source(void* ctx, unsigned tenths) {
  int c = get_byte(*static_cast<int*>(ctx), int(tenths) * 100);
  return c == -2 ? int(kZNoCarrier) : c < 0 ? int(kZTimeout) : c;
}

int zread(ZReader* r, uint8_t hdr[4], int want) {
  for (int i = 0; i < 20; i++) {
    int t = zframe_read_header(r, hdr);
    if (t == want || t == kZNoCarrier) return t;
  }
  return -100;
}

void zsend(int fd, ZWriter* w) {
  put(fd, std::vector<uint8_t>(w->buf, w->buf + w->n));
  w->n = 0;
}

void zmodem_send_names(int fd, const std::vector<std::string>& names) {
  int sock = fd;
  XLineWindow none{};   // every byte comes through fd_source
  ZReader r{&none, fd_source, &sock, false, 150, 10000, false};
  ZWriter w;
  zframe_writer_init(&w, true);
  uint8_t h[4];
  ASSERT_EQ(zread(&r, h, ZRINIT), ZRINIT);
  for (const std::string& name : names) {
    std::vector<uint8_t> info = header_for(name, 7);
    uint8_t f[4] = {0, 0, 0, 1};
    zframe_bin_header(&w, ZFILE, f, false);
    zframe_data(&w, info.data(), info.size(), ZCRCW, false);
    zsend(fd, &w);
    ASSERT_EQ(zread(&r, h, ZRPOS), ZRPOS);
    zframe_pos(h, 0);
    zframe_bin_header(&w, ZDATA, h, false);
    zframe_data(&w, reinterpret_cast<const uint8_t*>("payload"), 7, ZCRCE, false);
    zframe_pos(h, 7);
    zframe_bin_header(&w, ZEOF, h, false);
    zsend(fd, &w);
    ASSERT_EQ(zread(&r, h, ZRINIT), ZRINIT);
  }
  zframe_pos(h, 0);
  zframe_hex_header(&w, ZFIN, h);
  zsend(fd, &w);
  zread(&r, h, ZFIN);
  put(fd, {'O', 'O'});
}

class HostileNames : public ScratchDir, public ::testing::WithParamInterface<int> {};

// Names that climb out, hide, say nothing or repeat: every file lands in the
// download directory under a visible name of its own, and none replaces
// another.  A path longer than a YMODEM block 0 of 128 bytes comes in a 1K
// block 0: its base name and the length after it are kept.
TEST_P(HostileNames, LandAsSafeNamesInsideTheDownloadDirectory) {
  int code = GetParam();
  std::string top = make_dir("top");
  std::string dl = top + "/dl";
  fs::create_directory(dl);
  std::string long_path = std::string(150, 'd') + "/" + std::string(40, 'e') + "/long.txt";
  std::vector<std::string> names = {"../up1", "/tmp/abs2", "a/b3", "ct\x01l\x1b" "4", "..", ".",
                                    ".bashrc", "../../tmp", long_path, "a/b3"};
  std::set<std::string> want = {"up1",  "abs2",   "b3",  "ctl4",     "noname",
                                "noname~1", "bashrc", "tmp", "long.txt"};
  if (code == 4) {
    names.push_back("");   // ZMODEM can send an empty name; to YMODEM it ends the batch
    want.insert("noname~2");
  } else {
    want.insert("b3~1");   // ZMODEM's management option replaces the first b3 instead
  }
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  Side ours{{xfer_path(), "-v", "receive", std::to_string(code), "dl"}, top};
  int pid = start_side(ours, s[1], dir_ + "/xfer.log");
  close(s[1]);
  if (code == 4)
    zmodem_send_names(s[0], names);
  else
    ymodem_send_names(s[0], names);
  close(s[0]);
  std::string log = slurp(dir_ + "/xfer.log");
  EXPECT_EQ(finish_side(pid, 30), 0) << log;
  EXPECT_EQ(listing(dl), want) << log;
  EXPECT_EQ(listing(top), (std::set<std::string>{"dl"}));
  EXPECT_FALSE(fs::exists("/tmp/abs2"));
  for (const char* name : {"b3", "long.txt", "noname", "noname~1", "bashrc"})
    EXPECT_EQ(slurp(dl + "/" + name), "payload") << name;
  EXPECT_NE(log.find("no usable name offered: stored as noname~1"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Protocols, HostileNames, ::testing::Values(4, 5),
                         [](const auto& info) { return info.param == 4 ? "zmodem" : "ymodem"; });

// ---- the program's own files: a sender that offers their names, in any
// case, gets free names instead, by every protocol ----

// The data directory as the program leaves it: settings naming one SIG,
// the mailbox, the SIG table, that SIG's forum, catalog and capture files,
// the session's captures and log, a save file, a notepad, a list, a command
// file and a queued mail's text, each of bytes of its own.
std::map<std::string, std::string> seed_owned(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::string settings(1536, '\0');
  memcpy(&settings[206], "TECH Support", 12);   // the first SIG: its files are TECH.*
  files["ORVIK.CFG"] = settings;
  uint32_t seed = 1;
  for (const char* name : {"EMAIL.DAT", "EMAIL.TXT", "SIGS.DAT", "TECH.FRM", "TECH.DBS", "TECH.TMP",
                           "SESSION.TMP", "mail.tmp", "session.log", "SAV0001.BIN", "NOTEPAD.TXT",
                           "FRIENDS.DIS", "MYJOB.CMD", "M3.mai"})
    files[name] = random_bytes(100, seed++);
  for (const auto& [name, bytes] : files) spill(dir + "/" + name, bytes);
  return files;
}

struct OwnedCase {
  const char* name;
  int code;
};

void PrintTo(const OwnedCase& c, std::ostream* os) { *os << c.name; }

class OwnedNames : public ScratchDir, public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(OwnedNames, AreStoredUnderFreeNamesAndTheOwnFilesStayAsTheyWere) {
  const OwnedCase& c = GetParam();
  std::string dl = make_dir("dl"), src = make_dir("src");
  std::map<std::string, std::string> owned = seed_owned(dl);
  std::vector<std::string> offered = {"orvik.cfg", "Email.Dat", "email.txt", "sigs.dat", "tech.frm",
                                      "Tech.Dbs",  "tech.tmp",  "session.tmp", "MAIL.TMP", "SESSION.LOG",
                                      "sav0001.bin", "notepad.txt", "friends.dis", "myjob.cmd", "m3.mai"};
  if (c.code < 4) offered = {"orvik.cfg"};   // plain XMODEM: the name is the receiver's own
  std::set<std::string> sent;
  uint32_t seed = 100;
  for (const std::string& name : offered) {
    std::string bytes = random_bytes(3000, seed++);
    spill(src + "/" + name, bytes);
    sent.insert(bytes);
  }
  Side ours{{xfer_path(), "-v", "receive", std::to_string(c.code)}, dl};
  if (c.code < 4) ours.argv.push_back("ORVIK.CFG");
  Side theirs{{c.code == 4 ? "sz" : c.code == 5 ? "sb" : "sx"}, src};
  if (c.code == 5 || c.code == 2) theirs.argv.push_back("-k");
  theirs.argv.insert(theirs.argv.end(), offered.begin(), offered.end());
  PairResult r = run_pair(ours, theirs, 100);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  for (const auto& [name, bytes] : owned) EXPECT_TRUE(slurp(dl + "/" + name) == bytes) << name;
  // Every offered file arrived, under a name of its own.
  std::set<std::string> arrived;
  for (const std::string& name : listing(dl)) {
    if (owned.count(name)) continue;
    std::string bytes = slurp(dl + "/" + name);
    if (c.code < 4) bytes.resize(std::min<size_t>(bytes.size(), 3000));   // XMODEM pads
    arrived.insert(bytes);
  }
  EXPECT_TRUE(arrived == sent) << arrived.size() << " of " << sent.size() << " arrived\n" << r.log[0];
  std::string lower = r.log[0];
  for (char& ch : lower) ch = char(tolower(static_cast<unsigned char>(ch)));
  EXPECT_NE(lower.find("orvik.cfg is this program's own file: stored as orvik~1.cfg"), std::string::npos)
      << r.log[0];
}

INSTANTIATE_TEST_SUITE_P(Protocols, OwnedNames,
                         ::testing::Values(OwnedCase{"xmodem", 1}, OwnedCase{"xmodem_1k", 2},
                                           OwnedCase{"ymodem", 5}, OwnedCase{"zmodem", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A present file that is no partial download of this program's is never
// resumed onto: ZMODEM's management option replaces it (and says so).  A
// link in the receive directory is never followed, nor is a dangling one
// made to create its target: those files take free names.
class PresentFiles : public ScratchDir, public ::testing::WithParamInterface<int> {};

TEST_P(PresentFiles, AreNeitherResumedNorFollowed) {
  int code = GetParam();
  std::string dl = make_dir("dl"), src = make_dir("src");
  spill(dir_ + "/outside.txt", "outside");
  ASSERT_EQ(symlink("../outside.txt", (dl + "/link").c_str()), 0);
  ASSERT_EQ(symlink("../nowhere.txt", (dl + "/dangle").c_str()), 0);
  std::string mine = random_bytes(1000, 1), theirs_notes = random_bytes(5000, 2);
  spill(dl + "/notes.bin", mine);
  spill(src + "/notes.bin", theirs_notes);
  spill(src + "/link", "through the link");
  spill(src + "/dangle", "through the dangling link");
  Side ours{{xfer_path(), "-v", "receive", std::to_string(code)}, dl};
  Side theirs{{code == 4 ? "sz" : "sb", "notes.bin", "link", "dangle"}, src};
  PairResult r = run_pair(ours, theirs, 60);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_EQ(slurp(dir_ + "/outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere.txt"));
  EXPECT_TRUE(fs::is_symlink(dl + "/link"));
  EXPECT_EQ(slurp(dl + "/link~1"), "through the link") << r.log[0];
  EXPECT_EQ(slurp(dl + "/dangle~1"), "through the dangling link") << r.log[0];
  if (code == 4) {
    EXPECT_TRUE(slurp(dl + "/notes.bin") == theirs_notes) << r.log[0];
    EXPECT_NE(r.log[0].find("replacing the file there"), std::string::npos) << r.log[0];
  } else {
    EXPECT_TRUE(slurp(dl + "/notes.bin") == mine);
    EXPECT_TRUE(slurp(dl + "/notes~1.bin") == theirs_notes) << r.log[0];
  }
  EXPECT_FALSE(fs::exists(dl + "/PARTIAL.LST"));   // everything arrived whole
}

INSTANTIATE_TEST_SUITE_P(Protocols, PresentFiles, ::testing::Values(4, 5),
                         [](const auto& info) { return info.param == 4 ? "zmodem" : "ymodem"; });

// ---- Ctrl-C: xfer's abort hook ----

// The test is the receiver: it asks for the file, takes some data, presses
// Ctrl-C on xfer and reads on until the cancel sequence comes.
TEST_F(ScratchDir, XferCtrlCCancelsASend) {
  std::string a = make_dir("a");
  spill(a + "/big.bin", random_bytes(8 << 20, 4));
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  int pid = start_side({{xfer_path(), "send", "4", "big.bin"}, a}, s[1], dir_ + "/xfer.log");
  close(s[1]);
  int sock = s[0];
  XLineWindow none{};
  ZReader r{&none, fd_source, &sock, false, 150, 10000, false};
  ZWriter w;
  zframe_writer_init(&w, false);
  uint8_t h[4] = {0, 0, 0, CANFDX | CANOVIO | CANFC32}, buf[1024];
  size_t n;
  ASSERT_EQ(zread(&r, h, ZRQINIT), ZRQINIT);
  zframe_hex_header(&w, ZRINIT, std::array<uint8_t, 4>{0, 0, 0, CANFDX | CANOVIO | CANFC32}.data());
  zsend(sock, &w);
  ASSERT_EQ(zread(&r, h, ZFILE), ZFILE);
  zframe_read_data(&r, buf, sizeof buf, &n);
  zframe_pos(h, 0);
  zframe_hex_header(&w, ZRPOS, h);
  zsend(sock, &w);
  ASSERT_EQ(zread(&r, h, ZDATA), ZDATA);
  size_t got = 0;
  for (int end; got < (64u << 10) && (end = zframe_read_data(&r, buf, sizeof buf, &n)) >= 0;) {
    got += n;
    if (end == ZCRCW) {   // the first subpacket wants its ZACK, then a new frame starts
      zframe_pos(h, uint32_t(got));
      zframe_hex_header(&w, ZACK, h);
      zsend(sock, &w);
      ASSERT_EQ(zread(&r, h, ZDATA), ZDATA);
    }
  }
  ASSERT_EQ(kill(pid, SIGINT), 0);
  std::string rest;
  for (int c; (c = get_byte(sock, 15000)) >= 0;) rest += char(c);
  EXPECT_NE(rest.find(std::string(10, char(0x18)) + std::string(10, char(0x08))), std::string::npos)
      << rest.size() << " bytes after the Ctrl-C";
  EXPECT_LT(got + rest.size(), size_t(8 << 20));
  close(sock);
  EXPECT_EQ(finish_side(pid, 30), 1);
  EXPECT_NE(slurp(dir_ + "/xfer.log").find("xfer: big.bin: Cancelled by operator\n"), std::string::npos)
      << slurp(dir_ + "/xfer.log");
}

// ---- an interrupted ZMODEM download resumes where it stopped ----

class Resume : public ScratchDir {};

TEST_F(Resume, InterruptedZmodemReceiveContinuesAtThePartialLength) {
  std::string a = make_dir("a"), b = make_dir("b");
  const size_t size = 4 * 1024 * 1024;
  std::string data = random_bytes(size, 99);
  spill(b + "/big.bin", data);
  Side ours{{xfer_path(), "receive", "4"}, a};
  Side theirs{{"sz", "-y", "big.bin"}, b};
  RelayConfig cut;
  cut.cut_after = size / 2;
  PairResult first = run_pair(ours, theirs, 60, &cut);
  size_t partial = slurp(a + "/big.bin").size();
  ASSERT_GT(partial, size / 8) << first.log[0];
  ASSERT_LT(partial, size);
  ASSERT_EQ(data.compare(0, partial, slurp(a + "/big.bin")), 0);
  // Recorded from the moment the file opened, so a kill leaves it too.
  EXPECT_EQ(slurp(a + "/PARTIAL.LST"), "big.bin\r\n");
  RelayConfig clean;
  PairResult second = run_pair(ours, theirs, 60, &clean);
  EXPECT_EQ(second.rc[0], 0) << second.log[0];
  EXPECT_TRUE(slurp(a + "/big.bin") == data);
  EXPECT_FALSE(fs::exists(a + "/PARTIAL.LST"));
  // Only the rest crossed the line the second time.
  EXPECT_LT(second.relay.bytes, (size - partial) * 14 / 10 + 4096);
}

TEST_F(Resume, ZmodemSendResumesAtTheReceiversPartialFile) {
  std::string a = make_dir("a"), b = make_dir("b");
  const size_t size = 4 * 1024 * 1024, partial = size / 2 + 4321;
  std::string data = random_bytes(size, 98);
  spill(a + "/big.bin", data);
  spill(b + "/big.bin", data.substr(0, partial));   // what an interrupted download left
  Side ours{{xfer_path(), "send", "4", "big.bin"}, a};
  Side theirs{{"rz", "-y"}, b};
  RelayConfig clean;
  PairResult r = run_pair(ours, theirs, 60, &clean);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_EQ(r.rc[1], 0) << r.log[1];
  EXPECT_TRUE(slurp(b + "/big.bin") == data);
  EXPECT_LT(r.relay.bytes, (size - partial) * 14 / 10 + 8192);
}

// ---- a disk that takes nothing more: the file is small enough to wait in
// the stream's buffer to the end, so only the close can tell.  The receiver
// runs under a file-size limit of one 512-byte block (the signal it raises
// ignored), so its writes fail as on a full disk ----

class FullDisk : public ScratchDir {};

TEST_F(FullDisk, AFileThatWasNotWrittenIsNotReportedReceived) {
  std::string a = make_dir("a"), b = make_dir("b");
  spill(b + "/small.bin", random_bytes(3000, 3));
  const std::string limit = "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"";
  const struct {
    const char* name;
    std::vector<std::string> ours, theirs;
  } cases[] = {
      {"xmodem", {"sh", "-c", limit, xfer_path(), "receive", "1", "x.bin"}, {"sx", "small.bin"}},
      {"zmodem", {"sh", "-c", limit, xfer_path(), "receive", "4"}, {"sz", "small.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PairResult r = run_pair(Side{c.ours, a}, Side{c.theirs, b}, 60);
    EXPECT_NE(r.rc[0], 0) << r.log[0];
    EXPECT_NE(r.log[0].find("rror"), std::string::npos) << r.log[0];
  }
}

// ---- a noisy line: corruption and loss in both directions, beside lrzsz on
// the same relay.  1 MB by default to keep the suite short; ORVIK_NOISY_KB=5120
// runs the full 5 MB.  The noise comes from a seed that each run prints:
// ORVIK_SEED=N, else seed 1, so that every run of the suite meets the same
// noise (scripts/noise.sh goes through many seeds).

struct Noisy {
  const char* name;
  std::vector<std::string> sender, receiver;
  bool ours_sends, ours_receives;
  size_t default_kb;
};

void PrintTo(const Noisy& n, std::ostream* os) { *os << n.name; }

// One transfer of a random file of `kb` KB over the relay, the noise
// falling where `seed` puts it.
void noisy_transfer(const Noisy& n, uint32_t seed, size_t kb, int timeout_s) {
  std::string a = make_dir("a"), b = make_dir("b");
  std::string data = random_bytes(kb * 1024, 5);
  spill(a + "/noisy.bin", data);
  Side sender{n.sender, a}, receiver{n.receiver, b};
  // xfer's event lines go to its log, shown when the transfer fails.
  if (n.ours_sends) sender.argv.insert(sender.argv.begin(), {xfer_path(), "-v"});
  if (n.ours_receives) receiver.argv.insert(receiver.argv.begin(), {xfer_path(), "-v"});
  RelayConfig noise;
  noise.seed = seed;
  SCOPED_TRACE("replay with ORVIK_SEED=" + std::to_string(noise.seed));
  noise.corrupt_one_in = 20000;
  noise.drop_one_in = 50000;
  PairResult r = run_pair(sender, receiver, timeout_s, &noise);
  printf("[ relay ] %s: ORVIK_SEED=%u, %llu bytes, %llu corrupted, %llu dropped, %.1f s\n", n.name,
         noise.seed, (unsigned long long)r.relay.bytes, (unsigned long long)r.relay.corrupted,
         (unsigned long long)r.relay.dropped, r.seconds);
  EXPECT_EQ(r.rc[0], 0) << r.log[0].substr(r.log[0].size() > 3000 ? r.log[0].size() - 3000 : 0);
  EXPECT_EQ(r.rc[1], 0) << r.log[1].substr(r.log[1].size() > 3000 ? r.log[1].size() - 3000 : 0);
  EXPECT_TRUE(slurp(b + "/noisy.bin") == data);
  // The last bytes each side was given, beside the sides' logs.
  if (::testing::Test::HasFailure()) {
    spill(a + "/../relay_to_a.bin", r.relay.tail[1]);
    spill(a + "/../relay_to_b.bin", r.relay.tail[0]);
  }
}

const Noisy kZmodemSend{"zmodem_send", {"send", "4", "noisy.bin"}, {"rz", "-y"}, true, false, 1024};
const Noisy kZmodemReceive{"zmodem_receive", {"sz", "-y", "noisy.bin"}, {"receive", "4"}, false, true, 1024};
const Noisy kZmodemSessionSend{"zmodem_session_send", {"-s", "send", "4", "noisy.bin"}, {"rz", "-y"}, true, false,
                               1024};

class NoisyLine : public ScratchDir, public ::testing::WithParamInterface<Noisy> {};

TEST_P(NoisyLine, FileArrivesIntact) {
  const Noisy& n = GetParam();
  const char* kb = getenv("ORVIK_NOISY_KB");
  const char* seed = getenv("ORVIK_SEED");
  noisy_transfer(n, seed ? uint32_t(strtoul(seed, nullptr, 10)) : 1u,
                 kb ? size_t(atoi(kb)) : n.default_kb, kb ? 900 : 160);
}

INSTANTIATE_TEST_SUITE_P(
    Relay, NoisyLine,
    ::testing::Values(kZmodemSend, kZmodemReceive,
                      Noisy{"zmodem_lrzsz", {"sz", "-y", "noisy.bin"}, {"rz", "-y"}, false, false, 1024},
                      kZmodemSessionSend,
                      Noisy{"zmodem_session_receive", {"sz", "-y", "noisy.bin"}, {"-s", "receive", "4"},
                            false, true, 1024},
                      Noisy{"ymodem_send", {"send", "5", "noisy.bin"}, {"rb", "-y"}, true, false, 512},
                      Noisy{"ymodem_receive", {"sb", "-k", "-y", "noisy.bin"}, {"receive", "5"}, false,
                            true, 512},
                      Noisy{"ymodem_lrzsz", {"sb", "-k", "-y", "noisy.bin"}, {"rb", "-y"}, false, false,
                            512}),
    [](const auto& info) { return std::string(info.param.name); });

// The same transfers on fixed seeds, so that every run replays them
// (scripts/noise.sh runs many seeds at the full size).
struct FixedNoise {
  Noisy noisy;
  uint32_t seed;
  size_t kb;
};

void PrintTo(const FixedNoise& f, std::ostream* os) { *os << f.noisy.name << " seed " << f.seed; }

class NoisySeeds : public ScratchDir, public ::testing::WithParamInterface<FixedNoise> {};

TEST_P(NoisySeeds, FileArrivesIntact) {
  const FixedNoise& f = GetParam();
  noisy_transfer(f.noisy, f.seed, f.kb, 160);
}

INSTANTIATE_TEST_SUITE_P(Relay, NoisySeeds,
                         ::testing::Values(FixedNoise{kZmodemSend, 2, 1024}, FixedNoise{kZmodemSend, 161, 1024},
                                           FixedNoise{kZmodemReceive, 13, 1024},
                                           FixedNoise{kZmodemReceive, 59, 1024},
                                           // ZRPOS repeats once shrank the subpackets for good
                                           FixedNoise{kZmodemSessionSend, 1797640165, 1024}),
                         [](const auto& info) {
                           return std::string(info.param.noisy.name) + "_" + std::to_string(info.param.seed);
                         });

}  // namespace
