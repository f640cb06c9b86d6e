// transfer/estimate.h -- the transfer-time estimate shown before a ZMODEM
// file and for a batch: "20480 bytes  estimated 1.6 minutes" counts ten
// bits a character at the line's rate (11520 characters a second when the
// rate is unknown), at least 3 seconds, plus 3 seconds.
#pragma once
#include <cstddef>
#include <cstdint>

void estimate_text(char* out, size_t size, uint32_t length, unsigned baud);
// "Total:  3 files  20480 bytes  estimated 1.6 minutes"
void estimate_batch_line(char* out, size_t size, unsigned files, uint32_t bytes, unsigned baud);
