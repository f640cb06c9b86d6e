// transfer/xmodem_plan.cpp -- how a file is cut into blocks.
#include "transfer/xmodem.h"

BlockPlan xmodem_plan(uint32_t length, bool long_blocks) {
  if (!long_blocks) return BlockPlan{length / 128 + (length % 128 ? 1 : 0), 0};
  uint32_t full = length / 1024, rest = length % 1024;
  if (rest > 896) return BlockPlan{full + 1, full + 1};
  return BlockPlan{full + rest / 128 + (rest % 128 ? 1 : 0), full};
}

uint32_t xmodem_block_offset(const BlockPlan& plan, uint32_t number) {
  if (number <= plan.big) return (number - 1) * 1024u;
  return plan.big * 1024u + (number - 1 - plan.big) * 128u;
}

unsigned xmodem_block_size(const BlockPlan& plan, uint32_t number) {
  return number <= plan.big ? 1024u : 128u;
}
