// core/notify.cpp
#include "core/notify.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/words.h"

namespace {

struct Recorder {
  std::string status;
  std::string session;
  std::string question;
  int beeps = 0;
  int answer = 0;
  std::string prompt;    // the last one-line prompt's text
  std::string answers;   // what the next prompts are answered, '\n' between
};

Recorder rec;

void rec_status(const char* text) { rec.status = text ? text : ""; }
void rec_hold() {}
void rec_beep(int times) { rec.beeps += times; }
void rec_session(const char* text) {
  rec.session += text ? text : "";
  if (rec.session.size() > (1u << 20)) rec.session.erase(0, rec.session.size() - (1u << 19));
}

int rec_ask(const char* question) {
  rec.question = question ? question : "";
  return rec.answer;
}

int rec_prompt(const char* text) {
  rec.prompt = text ? text : "";
  size_t end = rec.answers.find('\n');
  std::string answer = rec.answers.substr(0, end);
  rec.answers.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  if (answer.empty()) return 1;
  words_split(answer.c_str());
  words_rejoin();
  return 0;
}

const NotifyOps kRecorder = {rec_status, rec_hold, rec_beep, rec_session, rec_ask, rec_prompt};
NotifyOps ops = kRecorder;

}  // namespace

void notify_install(const NotifyOps* o) {
  if (!o) return;
  if (o->status) ops.status = o->status;
  if (o->hold) ops.hold = o->hold;
  if (o->beep) ops.beep = o->beep;
  if (o->session) ops.session = o->session;
  if (o->ask) ops.ask = o->ask;
  if (o->prompt) ops.prompt = o->prompt;
}

NotifyOps notify_current() { return ops; }

void notify_reset() {
  ops = kRecorder;
  rec = Recorder{};
}

void notify_status(const char* text) { ops.status(text); }
void notify_hold() { ops.hold(); }
void notify_beep(int times) { ops.beep(times); }
void notify_session(const char* text) { ops.session(text); }
int notify_ask(const char* question) { return ops.ask(question); }
int notify_prompt(const char* text) { return ops.prompt(text); }

void notify_sessionf(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  ops.session(buf);
}

const char* notify_last_status() { return rec.status.c_str(); }
int notify_beep_count() { return rec.beeps; }
const char* notify_session_text() { return rec.session.c_str(); }
const char* notify_last_question() { return rec.question.c_str(); }
void notify_answer_set(int yes) { rec.answer = yes; }
void notify_prompt_answers_set(const char* answers) { rec.answers = answers ? answers : ""; }
const char* notify_last_prompt() { return rec.prompt.c_str(); }
