// core/notify.h -- messages and bells from the modules below the shell.
//
// The mailbox, the import, the session engine and the transfers report to
// the user through these calls; they never draw.  The shell installs its
// status line and the online window installs the session screen at start-up.
// Until then, and in tests, messages are kept here so they can be inspected.
#pragma once

struct NotifyOps {
  void (*status)(const char* text);       // a status-line message (columns 0-51)
  void (*hold)();                         // keep the message until a key is pressed
  void (*beep)(int times);                // warning beeps
  void (*session)(const char* text);      // text for the session screen
  int (*ask)(const char* question);       // a yes/no question: 1 yes
  // The one-line prompt: 0 answered, the answer in the shared line buffer
  // (core/words.h); 1 cancelled (Esc or an empty answer).
  int (*prompt)(const char* text);
};

void notify_install(const NotifyOps* ops);  // null entries keep the built-in ones
void notify_reset();                        // back to the built-in recorder
NotifyOps notify_current();                 // the entries in use, to put back later

void notify_status(const char* text);
void notify_hold();
void notify_beep(int times);
void notify_session(const char* text);
int notify_ask(const char* question);      // 1 when the user answers yes
int notify_prompt(const char* text);       // 0 answered (in the line buffer), 1 cancelled
void notify_sessionf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The built-in recorder (tests).
const char* notify_last_status();
int notify_beep_count();
const char* notify_session_text();   // everything shown on the session screen since reset
const char* notify_last_question();
void notify_answer_set(int yes);     // how the recorder answers questions (no until set)
// What the recorder types at the next one-line prompts, one answer each,
// parted by '\n' ("" cancels; none left: cancelled).
void notify_prompt_answers_set(const char* answers);
const char* notify_last_prompt();
