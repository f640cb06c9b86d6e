// convert/convert.h -- the converter: the earlier product's configuration
// and forum data (CONFIG.DAT, FORUM.DAT, MESSAGES.DAT, MESSAGES.TXT in the
// current directory) become ORVIK.CFG and SIGS.DAT.
//
// It shares the record layouts of core/settings.h and store/sigs.h with
// orvik and none of its code: the converter is a program of its own.
#pragma once
#include <cstdint>
#include <cstdio>

#include "convert/btr.h"

// Exit codes.
enum : int {
  kCvExitOk = 0,
  kCvExitBtrieve = 10,   // a record-manager call failed
};

// One record-manager file as the converter keeps it.
struct CvFile {
  BtrPosition pos;
  const char* name;         // as the messages show it
  uint16_t record_len;
  uint8_t data[1536];       // the record length's worth is used
  uint8_t key[kBtrKeyBufLen + 1];
  int key_number;
};

// The wrappers.  Each reports an unexpected status with its message on the
// converter's output (see convert_out) and returns -1: the program then
// ends with kCvExitBtrieve.  Otherwise 0, or 1 for "no" / "no more".
int cv_open(CvFile& f, const char* name, uint16_t record_len);
int cv_check(CvFile& f, int op, int key_number);          // key-only gets
int cv_get(CvFile& f, int op, int key_number);            // record gets
int cv_locate(CvFile& f, uint8_t position[4]);            // Get Position
int cv_direct(CvFile& f, const uint8_t position[4], int key_number);
void cv_close(CvFile& f);                                 // reports, never fails

extern FILE* convert_out;   // stdout unless a test points it elsewhere

// The converter's whole run; returns the exit code.
int convert_run();
