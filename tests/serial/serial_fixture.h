// tests/serial/serial_fixture.h -- a virtual PC with the driver and timer
// service at their start-up state, a manual clock, and an in-process far
// end on COM1.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/notify.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "serial/timer.h"

inline void serial_reset_all() {
  com_reset();
  timer_reset();
  pc_reset();
  line_reset();
  notify_reset();
}

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_use_manual(1000);
    serial_reset_all();
    peer = line_bind_peer(1);
  }
  void TearDown() override {
    com_close_all();
    serial_reset_all();
    clock_use_real();
  }
  // Lets the line run until every byte the peer has is delivered.
  void pump(int rounds = 32) {
    for (int i = 0; i < rounds; i++) pc_service();
  }
  // Waits (in manual time) as a program would, by polling a timer.
  void wait_tenths(unsigned tenths) {
    TimerHandle t = timer_alloc();
    timer_set(t, tenths);
    while (!timer_expired(t)) {
    }
    timer_free(t);
  }
  std::string take(int n) {
    std::string s;
    for (int i = 0; i < n && com_rx_ready(); i++) s += char(com_get());
    return s;
  }
  std::string take_all() {
    std::string s;
    while (com_rx_ready()) s += char(com_get());
    return s;
  }
  LinePeer* peer = nullptr;
};
