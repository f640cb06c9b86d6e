// convert/btr.h -- a read-only reader of the record manager's data files
// (version 5.x), answering the few operations the converter asks for with
// the record manager's own operation and status codes.
//
// The converter calls it as it called the resident record manager: one entry
// point, an operation code, a position block that names the open file, a
// data buffer with its length, a key buffer and a key number.  The files are
// never written.  Anything the reader does not understand (a later version,
// compression, an unknown key type, a page that is not what its pointer
// says) is refused, never guessed at; btr_reason() says why in words.
//
// The file format is laid out in convert/btr_format.h.
#pragma once
#include <cstdint>

// Operation codes.
enum : int {
  kBtrOpen = 0,
  kBtrClose = 1,
  kBtrGetNext = 6,
  kBtrGetFirst = 12,
  kBtrGetLast = 13,
  kBtrGetPosition = 22,
  kBtrGetDirect = 23,
  kBtrKeyEqual = 55,      // Get Equal, key only
  kBtrKeyGreaterEq = 59,  // Get Greater or Equal, key only
  kBtrKeyFirst = 62,      // Get First, key only
};

// Status codes.
enum : int {
  kBtrOk = 0,
  kBtrBadOperation = 1,
  kBtrIoError = 2,          // the file is damaged: a page or pointer does not hold
  kBtrNotOpen = 3,
  kBtrKeyNotFound = 4,
  kBtrBadKeyNumber = 6,
  kBtrKeyChanged = 7,       // Get Next on another key than the one current
  kBtrNoCurrency = 8,       // Get Next or Get Position with no current record
  kBtrEndOfFile = 9,
  kBtrFileNotFound = 12,
  kBtrBufferShort = 22,    // data buffer too short (the part that fits is returned)
  kBtrNotBtrieveFile = 30,  // not a file of this version, or one the reader cannot read
  kBtrBadAddress = 43,      // Get Direct at a position that holds no record
  kBtrTooManyFiles = 86,
};

constexpr int kBtrMaxFiles = 8;     // files open at once
constexpr int kBtrKeyBufLen = 255;  // every key buffer is this long

// The position block: the reader keeps its state in a table of open files,
// and the block names the entry (and stands for the 128 bytes of the real
// interface).
struct BtrPosition {
  int slot = -1;   // -1: not open
};

// The one entry point.  Open: key holds the file name (NUL-terminated).
// Gets: data receives the record, *data_len is its length on return (the
// buffer's length on entry); key-only gets fill only the key buffer.  Get
// Position: data receives the 4-byte position.  Get Direct: data holds that
// position on entry and receives the record; it makes the record current in
// key number `key_number`, so a Get Next goes on from it.
int btr_call(int op, BtrPosition& pos, void* data, uint16_t* data_len, void* key, int key_number);

// Why the last call that failed was refused, in words ("" when it was not).
const char* btr_reason();

void btr_reset();   // closes every file (tests)
