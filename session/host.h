// session/host.h -- the reader of host output, its watchers and the
// session's capture files.
//
// Everything the host sends during a session goes through host_read_line:
// one call is a "pass" that shows the text on the session screen, collects
// one line (or the part of it that came before silence, a prompt or the
// 200-character cut) and reacts to a few phrases on the way: the end marker
// "-*-" of a pending capture, "Press RETURN" before login, prompts.  Every
// pass goes to capture_line before host_read_line returns, which writes it
// to SESSION.TMP and to the secondary capture file when one is open.  The
// byte rules themselves are the pump's (session/pump.h); host_read_line is
// the wait around it, which owns the keys, the screen and the time.  The
// watchers look at lines for the phrases single commands care about.
//
// Results of host_read_line:
//   kReadLine (10)      the line ended with LF
//   kReadFound (2000)   the pattern turned up (pattern mode 1), or the user
//                       stopped the automation with ESC
//   kReadQuiet (0)      the limit passed in silence, or a prompt rule fired
//   1..999              the line was cut after 200 characters (ticks left)
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/settings.h"

constexpr int kReadLine = 10;
constexpr int kReadFound = 2000;
constexpr int kReadQuiet = 0;
constexpr int kReadCut = 200;        // a pass ends once it holds more than this
constexpr int kPassBuffer = 255;     // the reader's fixed work buffer

constexpr const char* kSessionCapture = "SESSION.TMP";

struct Reader {
  FILE* session_file;          // SESSION.TMP while a session runs
  FILE* capture_file;          // the secondary capture, or null
  char capture_name[80];
  int32_t bytes_captured;      // both files counted: a line in both counts twice
  int32_t capture_limit;       // free bytes at session start minus 1000
  int32_t logoff_position;     // SESSION.TMP offset where the logoff began
  int16_t capture_pending_end; // a forum/topic/catalog capture awaits its "-*-"
  int16_t sig_db_captured[kMaxSigs];
  int16_t sig_forum_captured[kMaxSigs];
  int16_t current_sig;
  int16_t forum_entered;       // the forum watcher saw a forum's message count
  int16_t mail_waiting;        // "new MAIL mess" at login
  int16_t goto_service;        // "to QUORRA/" at login
  int16_t prompt_watch;        // 1 a ">" is a prompt; 2 one was seen
  int16_t action_watch;        // a line beginning "ACTION>" ends a pass
  int16_t prompt_seen;         // the last pass ended on the ">" rule
  int16_t binary_mail_count;
  int16_t binary_mail_found;
  int16_t write_error;         // a capture write failed this session
  // The password's echo: while armed, the secret is shown and captured as
  // asterisks.  The reader holds back the bytes of a partial match.
  char secret[16];
  int16_t secret_armed;
  int16_t secret_matched;
  char pending[24];            // masked bytes not yet taken by the reader
  int16_t pending_count, pending_next;
};

extern Reader reader;
void reader_reset();         // everything 0, files forgotten (not closed)

int host_read_line(int limit, char* buffer, int size, const char* pattern, int pattern_mode);
// Passes whatever the host is sending through the reader and the captures
// until nothing more is waiting (used beside a transfer or a text upload).
void host_pass_pending();

// The echo mask.  host_secret_arm names the secret; masking starts when that
// text is sent (send_cr_line reports every line through host_secret_sent)
// and ends after the first non-empty line the host sends back, or on
// host_secret_clear(), which also forgets the secret.
void host_secret_arm(const char* secret);
void host_secret_sent(const char* text);
void host_secret_clear();

// --- capture files ---
int session_capture_open();                 // 0 SESSION.TMP created
void session_capture_close();
long session_capture_position();
int capture_open(const char* name);         // 0 opened ("wb")
void capture_close();
// The session capture switched on (the "nolog" switch off), with a beep and
// a line on the session screen that says whether it was on already.
void capture_on();
int capture_line(const char* text, int read_result);   // 0 written
// Text that bypasses the reader (the conference's conversation) into
// SESSION.TMP alone, counted against the capture's limit; nothing is
// written under nolog before the logoff.  0 written (or left out), 1 the
// write failed or the limit is reached: the caller stops writing, the
// session goes on.
int session_capture_write(const char* text, size_t n);

// --- watchers ("contains" ignores case) ---
void login_watch(const char* line);
int busy_watch(const char* line);
int binary_mail_watch(const char* line);
int forum_watch(const char* line, int mode);
int error_watch(const char* line);
int catalog_watch(const char* date_text, const char* line, int filter_on);

void host_prompts_set();

// Case-insensitive substring test shared by the watchers and the interpreter.
int text_contains(const char* text, const char* what);
// A word that holds a date: "-19" as the old host printed it, or a
// four-digit year of this century ("18-DEC-2026").
int date_word(const char* word);
// Compares a date word and time word (may be empty) with the reference date
// text ("DD-MON-YY[YY] [HH:MM]"): 1 not newer, 0 newer (also when there is no
// reference), 2 the date cannot be read.  Two-digit years below 70 count as
// 20xx and the others as 19xx, so dates compare across the century.
int date_not_newer(const char* reference, const char* date, const char* time);
