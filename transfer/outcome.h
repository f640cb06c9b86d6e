// transfer/outcome.h -- how a transfer ended.  Every engine reports its end
// with progress event 0: the outcome's code as the number and its message
// as the text, both from one table.
//
//   outcome         code  message                     engine
//   kXmNoFile         0   "Unable to find/open file"  XMODEM family
//   kZmNoFile         0   "Can't find/open file"      ZMODEM
//   kXmCarrier        1   "Lost carrier"              both
//   kXmEndOfFile      1   "End of file"               XMODEM family: a receive completed
//   kXmOperator       2   "Cancelled by operator"     both
//   kXmRemote         3   "Cancelled by remote"       both
//   kXmTimeout        4   "Time-out"                  both
//   kXmErrors         5   "Too many errors"           both
//   kXmDisk           6   "Disk I/O error"            XMODEM family
//   kXmNoCreate       6   the file's name             XMODEM family
//   kZmDisk           6   " -> Disk error"            ZMODEM
//   kXmWrite          7   "Write error"               XMODEM family
//   kZmWrite          7   "I/O Error"                 ZMODEM
//   kXmShortWrite     8   "Write error"               XMODEM family
//   kZmDiskFull       8   "Disk full"                 ZMODEM
//   kZmNoTimer       23   "No free timer handles"     ZMODEM
//   kXmNoTimer      255   "No free timer handles"     XMODEM family
#pragma once

// Progress callback of the engines: (event, text, number) -> 0 to abort, 1 to go on.
using TransferProgress = int (*)(int event, const char* text, long number);

enum XferOutcome : int {
  kXmNoFile, kZmNoFile, kXmCarrier, kXmEndOfFile, kXmOperator, kXmRemote, kXmTimeout, kXmErrors,
  kXmDisk, kXmNoCreate, kZmDisk, kXmWrite, kZmWrite, kXmShortWrite, kZmDiskFull, kZmNoTimer,
  kXmNoTimer,
  kXferOutcomes
};

// Event 0 for the outcome; `name` is the text of kXmNoCreate, which has no
// message of its own.
int outcome_report(TransferProgress progress, XferOutcome o, const char* name = "");
