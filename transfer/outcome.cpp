// transfer/outcome.cpp
#include "transfer/outcome.h"

#include "transfer/meter.h"

namespace {

struct Outcome {
  XferOutcome outcome;
  int code;
  const char* message;
};

constexpr Outcome kOutcomes[] = {
    {kXmNoFile, 0, "Unable to find/open file"},
    {kZmNoFile, 0, "Can't find/open file"},
    {kXmCarrier, 1, "Lost carrier"},
    {kXmEndOfFile, 1, "End of file"},
    {kXmOperator, 2, "Cancelled by operator"},
    {kXmRemote, 3, "Cancelled by remote"},
    {kXmTimeout, 4, "Time-out"},
    {kXmErrors, 5, "Too many errors"},
    {kXmDisk, 6, "Disk I/O error"},
    {kXmNoCreate, 6, nullptr},
    {kZmDisk, 6, " -> Disk error"},
    {kXmWrite, 7, "Write error"},
    {kZmWrite, 7, "I/O Error"},
    {kXmShortWrite, 8, "Write error"},
    {kZmDiskFull, 8, "Disk full"},
    {kZmNoTimer, 23, "No free timer handles"},
    {kXmNoTimer, 255, "No free timer handles"},
};

constexpr bool in_enum_order() {
  for (int i = 0; i < kXferOutcomes; i++)
    if (kOutcomes[i].outcome != i) return false;
  return true;
}
static_assert(sizeof kOutcomes / sizeof kOutcomes[0] == kXferOutcomes && in_enum_order());

}  // namespace

int outcome_report(TransferProgress progress, XferOutcome o, const char* name) {
  const Outcome& e = kOutcomes[o];
  const char* text = e.message ? e.message : name;
  if (o != kXmEndOfFile) meter_failure(text);
  return progress(0, text, e.code);
}
