// tests/transfer/zmodem_send_test.cpp -- the ZMODEM sender against a
// receiver played in-process, on the manual clock; and both senders on a
// line the receiver stopped reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/serial/serial_fixture.h"
#include "transfer/transfer.h"
#include "transfer/zframe.h"

namespace {

// A file's worth of a-z over and over.
std::string letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += char('a' + i % 26);
  return s;
}

// A hex header from the receiver; a ZRINIT tells what it can do.
void answer_pos(LinePeer* p, int type, uint32_t pos) {
  ZWriter w;
  zframe_writer_init(&w, false);
  uint8_t h[4];
  zframe_pos(h, pos);
  if (type == ZRINIT) h[3] = CANFDX | CANOVIO | CANFC32;
  zframe_hex_header(&w, type, h);
  p->to_uart.append(reinterpret_cast<const char*>(w.buf), w.n);
}

// The start every receiver here makes: ZRINIT for the sender's ZRQINIT and
// ZRPOS 0 for its file header, once each.
struct Started {
  bool rinit = false, rpos = false;
};

void start_file(LinePeer* p, Started* s) {
  if (!s->rinit && p->from_uart.find("**\x18" "B00") != std::string::npos) {
    answer_pos(p, ZRINIT, 0);
    s->rinit = true;
  }
  if (!s->rpos && p->from_uart.find("*\x18" "C\x04") != std::string::npos) {
    answer_pos(p, ZRPOS, 0);
    s->rpos = true;
  }
}

// A ZACK for every ZCRCW subpacket end after `*seen` in what came.
void ack_each_zcrcw(LinePeer* p, size_t* seen) {
  for (size_t at; (at = p->from_uart.find("\x18k", *seen)) != std::string::npos; *seen = at + 2)
    answer_pos(p, ZACK, 0);
}

// The end: ZRINIT for the ZEOF, then ZFIN for the sender's ZFIN.
struct Ended {
  bool eof = false, fin = false;
};

void end_file(LinePeer* p, Ended* s) {
  const std::string& in = p->from_uart;
  if (!s->eof && in.find("*\x18" "C\x0b") != std::string::npos) {
    answer_pos(p, ZRINIT, 0);
    s->eof = true;
  }
  if (!s->fin && s->eof &&
      (in.find("**\x18" "B08") != std::string::npos || in.find("*\x18" "C\x08") != std::string::npos)) {
    answer_pos(p, ZFIN, 0);
    s->fin = true;
  }
}

// A receiver that takes the file header and then never answers the ZEOF, as
// one that is short of the end ignores it and waits for data until its own
// time-out.  It notes when each ZEOF came.
struct SilentAtEnd {
  Started started;
  size_t seen = 0;
  std::vector<uint64_t> eofs;
};

void silent_at_end(LinePeer* p) {
  SilentAtEnd& s = *static_cast<SilentAtEnd*>(p->context);
  const std::string eof = "*\x18" "C\x0b";   // a binary header with CRC-32, type ZEOF
  for (size_t at; (at = p->from_uart.find(eof, s.seen)) != std::string::npos; s.seen = at + eof.size())
    s.eofs.push_back(clock_ms());
  start_file(p, &s.started);
}

class ZmodemSend : public SerialTest {
 protected:
  // Sends one file of `content` (by ZMODEM unless told another protocol)
  // to the receiver `script` plays.
  int send_file(const char* name, const std::string& content, void (*script)(LinePeer*), void* context,
                int protocol = 4) {
    FILE* f = fopen(name, "wb");
    if (!f) return -1;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    peer->on_drained = script;
    peer->context = context;
    if (com_install(0, 8192, 4096) != 1) return -1;
    com_set_line(115200, 8, 0, 1);
    transfer_reset();
    transfer_protocol = int16_t(protocol);
    transfer_zmodem = ZmodemChoice{0, 0};
    const char* names[] = {name};
    int rc = transfer_send_files(names, 1);
    remove(name);
    return rc;
  }
};

// The receiver's usual time-out is ten seconds: a ZEOF repeated as often
// would never let it ask for the data it missed.
TEST_F(ZmodemSend, RepeatsAZeofOnlyAfterTheReceiverCouldTimeOut) {
  SilentAtEnd script;
  // Nobody ever answers the ZEOF.
  EXPECT_EQ(send_file("zeof_wait.bin", "a file shorter than one subpacket", silent_at_end, &script), 1);
  ASSERT_GE(script.eofs.size(), 2u);
  for (size_t i = 1; i < script.eofs.size(); i++)
    EXPECT_GE(script.eofs[i] - script.eofs[i - 1], 15000u) << "ZEOF " << i;
}


// A receiver that, while data it could not use kept coming, asked for the
// same position three times: the copies queued behind the first ZRPOS must
// not each send the frame again (the receiver, past it by then, would ask
// once more for every copy, and no data would get through).  It answers
// every ZCRCW with ZACK, the ZEOF with ZRINIT and ZFIN with ZFIN, and counts
// the frames that start at position 0.
struct RepeatedAsk {
  Started started;
  Ended ended;
  bool burst = false;
  size_t acked = 0;
  int frames_at_zero = 0;
};

void repeated_ask(LinePeer* p) {
  RepeatedAsk& s = *static_cast<RepeatedAsk*>(p->context);
  const std::string& in = p->from_uart;
  const std::string data_at_zero("*\x18" "C\x0a\0\0\0\0", 8);
  s.frames_at_zero = 0;
  for (size_t at = 0; (at = in.find(data_at_zero, at)) != std::string::npos; at++) s.frames_at_zero++;
  start_file(p, &s.started);
  if (!s.burst && s.frames_at_zero > 0) {
    for (int i = 0; i < 3; i++) answer_pos(p, ZRPOS, 0);
    s.burst = true;
  }
  ack_each_zcrcw(p, &s.acked);
  end_file(p, &s.ended);
}

TEST_F(ZmodemSend, CopiesOfARepositionAlreadyQueuedSendTheFrameOnce) {
  RepeatedAsk script;
  EXPECT_EQ(send_file("asked_again.bin", letters(3000), repeated_ask, &script), 0);
  EXPECT_TRUE(script.burst);
  EXPECT_EQ(script.frames_at_zero, 2);   // the first, and one for the three copies
}

// A receiver that lost the first frame after its ZRPOS 0, and whose second
// ZRPOS was lost too: it stays silent until the sender asks with an empty
// subpacket.  That one must name the position last acknowledged (0), not
// the end of the frame that went missing: a receiver meeting an empty frame
// beyond its position may stop reading for good.  Answered with ZACK 0,
// the sender goes back to 0, and the rest is acknowledged as it comes.
struct LostFrame {
  Started started;
  Ended ended;
  size_t lost_end = 0, acked = 0;
  long asked_at = -1;   // the position of the first empty frame
};

void lost_frame(LinePeer* p) {
  LostFrame& s = *static_cast<LostFrame*>(p->context);
  const std::string& in = p->from_uart;
  start_file(p, &s.started);
  if (!s.started.rpos) return;
  if (s.lost_end == 0) {
    size_t at = in.find("\x18k", in.find("*\x18" "C\x0a"));
    if (at != std::string::npos) s.lost_end = s.acked = at + 2;
    return;
  }
  if (s.asked_at < 0) {
    // ZDATA, four position bytes, four CRC bytes (none escaped here), ZCRCW.
    size_t at = in.find("*\x18" "C\x0a", s.lost_end);
    if (at == std::string::npos || in.size() < at + 14) return;
    if (in.compare(at + 12, 2, "\x18k") != 0) return;
    s.asked_at = long(uint8_t(in[at + 4])) | long(uint8_t(in[at + 5])) << 8;
    s.acked = at + 14;
    answer_pos(p, s.asked_at == 0 ? ZACK : ZRPOS, 0);
    return;
  }
  ack_each_zcrcw(p, &s.acked);
  end_file(p, &s.ended);
}

TEST_F(ZmodemSend, AnEmptyFrameAfterASilenceNamesTheLastAcknowledgedPosition) {
  LostFrame script;
  EXPECT_EQ(send_file("lost_frame.bin", letters(3000), lost_frame, &script), 0);
  EXPECT_EQ(script.asked_at, 0);
  EXPECT_TRUE(script.ended.fin);
}

}  // namespace

// A receiver that starts the transfer and then stops reading for good (a
// peer gone into a loop of its own): the sender must not wait for ever for
// room in the line, nor for it to drain.  It asks for the file (ZMODEM:
// ZRINIT, ZRPOS 0 and a ZACK for each ZCRCW; XMODEM CRC: "C" every three
// seconds until a block comes, an ACK for each) and takes nothing once 8 KB
// came.
struct StopsReading {
  Started started;
  size_t acked = 0;
  uint64_t asked_at = 0;
};

void stops_reading(LinePeer* p) {
  StopsReading& s = *static_cast<StopsReading*>(p->context);
  const std::string& in = p->from_uart;
  if (in.size() > 8192) p->accept = 0;
  if (transfer_protocol != 4) {
    constexpr size_t kBlock = 3 + 128 + 2;
    if (in.empty() && clock_ms() - s.asked_at >= 3000) {
      p->to_uart += 'C';
      s.asked_at = clock_ms();
    }
    for (; s.acked + kBlock <= in.size(); s.acked += kBlock) p->to_uart += '\x06';
    return;
  }
  start_file(p, &s.started);
  ack_each_zcrcw(p, &s.acked);
}

class StalledLine : public ZmodemSend, public ::testing::WithParamInterface<int> {};

TEST_P(StalledLine, EndsTheSendWithATimeOut) {
  std::string content(256 * 1024, 'x');
  StopsReading script;
  uint64_t start = clock_ms();
  EXPECT_EQ(send_file("stalled.bin", content, stops_reading, &script, GetParam()), 1);
  EXPECT_EQ(peer->accept, 0u);
  EXPECT_LT(clock_ms() - start, 300000u);
  EXPECT_NE(std::string(notify_session_text()).find("Time-out"), std::string::npos) << notify_session_text();
}

INSTANTIATE_TEST_SUITE_P(Protocols, StalledLine, ::testing::Values(4, 1),
                         [](const auto& info) { return info.param == 4 ? "Zmodem" : "XmodemCrc"; });
