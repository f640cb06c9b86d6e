// tests/support/service.h -- the bundled test service for a test.
//
// Starts the service on a free port of 127.0.0.1 with its own state
// directory; stops it (SIGTERM) when the object goes away.
#pragma once
#include <sys/types.h>

#include <string>

class Service {
 public:
  ~Service() { stop(); }
  int start(const std::string& state, const std::string& route);  // 0 listening
  void stop();
  int port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};
