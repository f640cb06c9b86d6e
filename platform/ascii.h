// platform/ascii.h -- the control characters of ASCII by their names, for
// every module that sends, receives or filters them.
#pragma once
#include <cstdint>

constexpr uint8_t kNul = 0x00;
constexpr uint8_t kSoh = 0x01;    // XMODEM: a 128-byte block
constexpr uint8_t kStx = 0x02;    // XMODEM: a 1024-byte block
constexpr uint8_t kEtx = 0x03;    // Ctrl-C: the host's interrupt
constexpr uint8_t kEot = 0x04;    // XMODEM: end of the file
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kVt = 0x0B;     // Ctrl-K
constexpr uint8_t kFf = 0x0C;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kSo = 0x0E;   // shift out: the G1 character set
constexpr uint8_t kSi = 0x0F;   // shift in: G0
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kXon = 0x11;    // DC1
constexpr uint8_t kCtrlR = 0x12;  // DC2: the host retypes its prompt
constexpr uint8_t kXoff = 0x13;   // DC3
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kSyn = 0x16;
constexpr uint8_t kCan = 0x18;    // Ctrl-X: cancel; ZMODEM's escape byte
constexpr uint8_t kSub = 0x1A;    // Ctrl-Z: the end of a text or an input
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
