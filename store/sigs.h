// store/sigs.h -- the SIG table SIGS.DAT, the current SIG and its topics.
//
// SIGS.DAT holds one 1104-byte record per SIG, in the order of the settings'
// SigName list (record i belongs to SIG index i).  Little-endian, strings
// NUL-terminated in fixed fields.  One record is in memory at a time: the
// current SIG's, with its file offset so it can be written back in place.
//
//   offset  width        field         meaning
//   0       int16        sig_number    the SIG's index in the settings' list
//   2       int16        topic_count   topics in use, 0-16
//   4       char[32]     sig_name      copied from SigName
//   36      char[32]     read_method   next session's forum read method; empty = standard
//   68      char[32]     menu_words    words typed at "What MENU?", or "GRO CUS"
//   100     char[17][20] topic_name    only the first 16 are used
//   440     char[17][20] topic_date    newest catalog date seen ("%s %s"), or a
//                                      date set by hand; empty = none
//   780     int16[17]    topic_read    1 = read in forum sessions
//   814     int16[17]    topic_update  1 = takes part in catalog updates
//   848     256 bytes    reserved      kept as read
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

constexpr int kSigRecordSize = 1104;
constexpr int kMaxTopics = 16;
constexpr int kTopicSlots = 17;   // the record has room for one more, never used

#pragma pack(push, 1)
struct sig_record {
  int16_t sig_number;
  int16_t topic_count;
  char sig_name[32];
  char read_method[32];
  char menu_words[32];
  char topic_name[kTopicSlots][20];
  char topic_date[kTopicSlots][20];
  int16_t topic_read[kTopicSlots];
  int16_t topic_update[kTopicSlots];
  uint8_t reserved[256];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "records are little-endian images");
static_assert(sizeof(sig_record) == kSigRecordSize);
static_assert(offsetof(sig_record, topic_count) == 2);
static_assert(offsetof(sig_record, sig_name) == 4);
static_assert(offsetof(sig_record, read_method) == 36);
static_assert(offsetof(sig_record, menu_words) == 68);
static_assert(offsetof(sig_record, topic_name) == 100);
static_assert(offsetof(sig_record, topic_date) == 440);
static_assert(offsetof(sig_record, topic_read) == 780);
static_assert(offsetof(sig_record, topic_update) == 814);
static_assert(offsetof(sig_record, reserved) == 848);

constexpr const char* kSigsDat = "SIGS.DAT";
constexpr const char* kSigsTmp = "SIGS.$$$";

// The SIG that offline menus, session tasks and the import work on (0-31).
extern int current_sig;

struct SigTable {
  sig_record rec;             // the current SIG's record
  long pos;                   // its offset in SIGS.DAT
  char reference_date[20];    // the date chosen by topic_select for a catalog run
};
extern SigTable sig_table;
void sig_table_reset();       // state back to start (tests), current_sig 0

// The topic pick list of the shell ("Please select a Topic"): given the
// record, returns the chosen topic index, or -1 for Esc.  Until the shell
// installs one, topic_select behaves as if Esc had been pressed.
using TopicPicker = int (*)(const sig_record& rec);
void topic_picker_install(TopicPicker picker);

// --- the table ---
void sig_table_startup();   // reads record 0, creating SIGS.DAT when missing
int sig_record_load();      // record current_sig; 0 ok
int sig_record_save();
int sig_record_reread();
void sig_record_clear();
int sig_install();          // the new SIG at index SigCount (caller raises SigCount); 0 written
void sig_rename();
void sig_remove();          // the current SIG, from the settings and SIGS.DAT
void sig_set_read_method(const char* text);
void sig_set_menu_words(const char* text);
const char* sig_get_menu_words();

// --- topics of the current record ---
int topic_lookup(const char* abbreviation);      // index, or -1
void topic_set_date(int index, const char* text);
int topic_add(const char* line);                 // index given, or -1 when full
void topic_clear_all();
int topic_remove(const char* name);              // 0 removed, 1 no such topic
int topic_remove_at(int index);                  // the same for one known topic
int topic_select(int n);
bool sig_has_no_topics();
int topics_in_use();                             // topic_count kept to 0-16

// A topic's date set by hand: typed as MM/DD/YY, stored as "D-MON-YYYY"
// (years 51-99 in the 1900s, 00-50 in the 2000s; "00/00/00", the entire
// directory, gives day 0 and no month).  The reverse writes a stored date
// as MM/DD/YY for the date prompt (unknown parts 00).
int topic_date_from_typed(const char* typed, char out[20]);   // 0 done, 1 not a date
void topic_date_to_typed(const char* stored, char out[9]);
