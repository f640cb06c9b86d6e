// tasks/forum.h -- the forum tasks of an automated session: one visit to
// each SIG of the plan's visit list.
//
// A visit goes to the SIG's forum, posts the queued forum messages and
// replies of that SIG, and captures the new messages into "%s.TMP" (or,
// when asked, the topic list into "%s.TPC"), %s being the SIG's file stem,
// the first word of its name.  It also sends the topic selection and uses
// the one-time read method.  The import turns the captures into the local
// forum file afterwards.
//
// Before anything is done inside a forum the visit makes sure the host let
// it in: a refused SIG ("nonmember") or one the host does not know is left
// alone (sig_skip set), so nothing goes into another SIG's forum and no
// one-time switch is spent.  Posts are marked SENT only once the host has
// confirmed them; a dropped line leaves them queued.
//
// Every function returns the last run_line result: 1 once the automation
// has stopped.
#pragma once
#include <cstdint>

struct SigVisit {
  int16_t current_sig;       // the SIG being visited, also the SIG table's current_sig
  char sig_name_line[21];    // its SigName
  char stem[21];             // the first word of the name: "%s.TMP", "%s.TPC"
  char go_command[48];       // what takes the host to the SIG ("" for the home SIG)
  int16_t custom_area;       // reached through a custom menu path whose name is a number
  int16_t record_loaded;     // the SIG's record of SIGS.DAT is the one in memory
  int16_t method_once;       // the read command is a one-time method, spent once read
};
extern SigVisit sig_visit;
void sig_visit_reset();

// Takes the next SIG of the visit list, builds the go command and the read
// command (session.forum_read_command, where the forum watcher takes it:
// "/" when the visit does not read) and counts the visit.
void sig_visit_prepare();

int sig_forum_task();        // the whole visit; nothing when no visit is left
int forum_posts_send();      // the SIG's queued forum messages and replies
int topic_list_fetch();      // the topic list into "%s.TPC"
int topic_defaults_send();   // the topics to leave out of the reading selection
int forum_read_new();        // the read command, captured
