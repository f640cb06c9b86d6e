// transfer/meter.cpp
#include "transfer/meter.h"

#include <cstdio>

namespace {

TransferMeter meter;

}  // namespace

const TransferMeter& meter_get() { return meter; }

void meter_start(const char* name, uint32_t length, uint32_t first) {
  meter.files++;
  snprintf(meter.name, sizeof meter.name, "%s", name);
  meter.length = length;
  meter.first = meter.position = first;
}

void meter_resume(uint32_t first) { meter.first = meter.position = first; }

void meter_position(uint32_t position) { meter.position = position; }

void meter_failure(const char* text) {
  meter.failures++;
  snprintf(meter.failure, sizeof meter.failure, "%s", text);
}

void meter_reset() { meter = TransferMeter{}; }
