// session/interp.h -- the script language and its interpreter.
//
// A script line is an optional group prefix (1-4), a command word chosen by
// its first letter, and arguments.  run_line splits it with the shared
// tokenizer and runs it; the waits inside talk to the host through the
// reader (session/host.h).  There is no control flow: failures set skip
// flags, and the prefixes say which lines a failure passes over:
//
//   1   skipped while skip_item is set
//   2   never run (a disabled line)
//   3   skipped while group3_failed is set; marks group 3 active
//   4   clears every skip flag, then runs
//   -   skipped while skip_item is set (j, k and m see to it) or while
//       sig_skip is set; a pending group3_failed is cleared and the line runs
//
// Results of host_wait: 0 found / line complete, 1 time-out or stopped,
// 2 a prompt was seen.
#pragma once
#include <cstdint>

struct Interp {
  int16_t automation_active;   // 3 while the plan runs; 0 stops every wait
  int16_t stop_requested;      // the next line stops the automation
  int16_t logged_in;
  int16_t at_main_prompt;      // 1 at session start
  int16_t carrier_watch;       // a lost carrier stops the reply waits
  int16_t skip_item;
  int16_t item_group;          // between "jj" and "kk"
  int16_t group3_active;
  int16_t group3_failed;
  int16_t sig_skip;
  int16_t forum_mode;
  int16_t subject_retry;
  int16_t catalog_once;
  int16_t press_return_done;
  int16_t redial_count;        // dial attempts left after the first
  int16_t download_number;     // last number used for "DAT%04d.BIN"
  int16_t prompt_candidate;    // 0 none, 1 a ">", 2 a ":" (reply mode 4)
  char dial_command[64];
  // The prompt that ended host_confirm_prompt(): the next "answers" for it
  // goes ahead without waiting for the prompt a second time.
  char prompt_held[32];
};

extern Interp interp;
void interp_reset();   // the session-start state: at_main_prompt 1, redial_count 3

int run_line(const char* text);   // 0 the automation goes on, 1 it has stopped
void execute_line();              // the line now in the tokenizer
void stop_automation();

// Wait modes.
enum : int { kWaitPause = 0, kWaitText = 1, kWaitReply = 2, kWaitReplyColon = 4 };

int host_wait(int count, char* text_or_buffer, int mode);
int host_pause(int n);
int host_wait_text(const char* text, int n);
int host_read_reply(char* buffer, int n);         // buffer of kReplyBuffer bytes
int host_read_reply_colon(char* buffer, int n);
constexpr int kReplyBuffer = 256;

void send_cr_line(const char* text);
void send_raw(const char* text);
int check(const char* command, const char* text);   // 0 the text came
// After a message was handed over: waits for the host's next prompt, the
// sign that it took the message.  0 the prompt came (and is held); 2 no
// prompt came, but after the echo of a typed text's closing ^Z ("^Z") the
// host answered with a line of its own (the modem's NO CARRIER is not one):
// it had the whole text and dealt with it; 1 neither.
int host_confirm_prompt();
// Marks the current item SENT once the host has confirmed it; a host that
// stays silent on a live line marks it FAILED; a lost line leaves it
// queued for the next session, unless the host had answered the text's
// end before it went (a message stored and then cut off before the prompt
// would otherwise go out twice).
void mark_when_confirmed();
int answer(const char* prompt, const char* reply);  // 0 answered

// The command letters; each runs with the line in the tokenizer.
void cmd_pause();
void cmd_check();
void cmd_answers();
void cmd_waitfor();
void cmd_send();
void cmd_long_pause();
void cmd_drain();
void cmd_login();
void cmd_realtime();
void cmd_newcat();
void cmd_vapor();
void cmd_xmodem();
void cmd_ymodem();
void cmd_mailit();
void cmd_forum();

// The words from the n-th to the end of the line, blanks kept.
const char* words_rest(int n);
void words_rest_wipe();   // its buffer emptied (after the password went through it)
