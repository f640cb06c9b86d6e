// session/capture.cpp -- SESSION.TMP and the secondary capture file.
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"

namespace {

// 0 when the text went into the file and the limit still holds.
int write_counted(FILE* f, const char* text, size_t n) {
  reader.bytes_captured += static_cast<int32_t>(n);
  if (reader.bytes_captured >= reader.capture_limit) return 1;
  return fwrite(text, 1, n, f) == n ? 0 : 1;
}

void write_failed() {
  int quiet = app.quiet;
  app.quiet = 0;   // this warning sounds whatever the switch says
  notify_beep(3);
  app.quiet = static_cast<int16_t>(quiet);
  notify_session("\nFile WRITE Problem!  Aborting Session!\n");
  reader.write_error = 1;
  stop_automation();
  line_put(kEtx);
}

}  // namespace

int session_capture_open() {
  reader.session_file = dos_fopen(kSessionCapture, "wb");
  if (!reader.session_file) return 1;
  if (app.log_off) fputs("\r\n", reader.session_file);
  return 0;
}

void session_capture_close() {
  if (!reader.session_file) return;
  bool bad = fclose(reader.session_file) != 0;   // the last of the text is written now
  reader.session_file = nullptr;
  if (bad) notify_session("\nFile Close Problem!\n");
}

long session_capture_position() { return reader.session_file ? ftell(reader.session_file) : 0; }

int capture_open(const char* name) {
  capture_close();
  reader.capture_file = dos_fopen(name, "wb");
  if (!reader.capture_file) return 1;
  snprintf(reader.capture_name, sizeof reader.capture_name, "%s", name);
  return 0;
}

void capture_close() {
  if (!reader.capture_file) return;
  int bad = fflush(reader.capture_file) != 0;
  bad |= fclose(reader.capture_file) != 0;
  reader.capture_file = nullptr;
  reader.capture_name[0] = '\0';
  if (bad) notify_session("\nFile Close Problem!\n");
}

void capture_on() {
  notify_beep(1);
  const char* state = app.log_off ? "now" : "already";
  app.log_off = 0;
  notify_sessionf("\r%s is %s capturing session.\n", kSessionCapture, state);
}

int session_capture_write(const char* text, size_t n) {
  if (!reader.session_file) return 1;
  if (app.log_off && reader.logoff_position == 0) {
    reader.bytes_captured += static_cast<int32_t>(n);
    return 0;
  }
  return write_counted(reader.session_file, text, n);
}

int capture_line(const char* text, int read_result) {
  char line[kPassBuffer + 3];
  size_t n = strlen(text);
  if (n > kPassBuffer) n = kPassBuffer;
  memcpy(line, text, n);
  if (read_result >= 1 && read_result <= 999) {
    line[n++] = '\r';
    line[n++] = '\n';
  }
  if (n == 0) return 0;
  int failed = 0;
  if (reader.session_file) {
    if (app.log_off && reader.logoff_position == 0) {
      reader.bytes_captured += static_cast<int32_t>(n);
    } else {
      failed = write_counted(reader.session_file, line, n);
    }
  }
  if (reader.capture_file) failed = write_counted(reader.capture_file, line, n);
  if (failed && !reader.write_error) write_failed();
  return failed;
}
