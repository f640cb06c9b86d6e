// tests/tasks/sig_setup.cpp
#include "tests/tasks/sig_setup.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/support/scratch.h"

void store_startup() {
  sig_table_reset();
  mailbox_reset();
  mailbox_startup();
}

void sigs_setup(const std::vector<SigSetup>& sigs) {
  std::string table;
  cfg->SigCount = static_cast<int16_t>(sigs.size());
  for (size_t i = 0; i < sigs.size(); i++) {
    const SigSetup& s = sigs[i];
    field_set(cfg->SigName[i], sizeof cfg->SigName[i], s.name, 19);
    field_set(cfg->SigCode[i], sizeof cfg->SigCode[i], s.code, 3);
    cfg->SigFlags[i] = s.flags;
    cfg->SigHighMsg[i] = 0;
    sig_record r{};
    r.sig_number = static_cast<int16_t>(i);
    field_set(r.sig_name, sizeof r.sig_name, s.name, 31);
    field_set(r.read_method, sizeof r.read_method, s.read_method, 31);
    field_set(r.menu_words, sizeof r.menu_words, s.menu_words, 12);
    for (const TopicSetup& t : s.topics) {
      field_set(r.topic_name[r.topic_count], sizeof r.topic_name[0], t.name, 19);
      r.topic_read[r.topic_count] = t.read;
      r.topic_update[r.topic_count] = t.update;
      field_set(r.topic_date[r.topic_count], sizeof r.topic_date[0], t.date, 19);
      r.topic_count++;
    }
    table.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  write_file(kSigsDat, table);
}

int post_queue(int sig, const char* to, const char* subject, const char* topic, int32_t reply_to,
               const std::string& text) {
  int n = mail_new_message_file();
  char name[32];
  snprintf(name, sizeof name, "M%d.mai", n);
  write_file(name, text);
  current_sig = sig;
  mail_new_outgoing(to, subject, "", topic, kOriginForum, reply_to);
  current_sig = 0;
  return n;
}

int upload_queue(int sig, const char* file, const char* title, const char* topic, const std::string& description,
                 const std::string& keywords) {
  int n = mail_new_message_file();
  char name[32];
  snprintf(name, sizeof name, "M%d.mai", n);
  write_file(name, description + "\x1a");
  snprintf(name, sizeof name, "M%d.key", n);
  write_file(name, keywords + "\x1a");
  current_sig = sig;
  mail_new_outgoing("", title, file, topic, kOriginUpload);
  current_sig = 0;
  return n;
}

int download_queue(int sig, const char* title, const char* topic, const char* file, const char* mask) {
  mail_clear();
  mail_record& r = mailbox.rec;
  field_set(r.from_id, sizeof r.from_id, "SYSOP", 12);
  field_set(r.to_id, sizeof r.to_id, "DAT", 12);
  field_set(r.subject, sizeof r.subject, title, 40);
  field_set(r.status, sizeof r.status, topic, 19);
  field_set(r.file_name, sizeof r.file_name, file, 127);
  field_set(r.address, sizeof r.address, mask, 231);
  current_sig = sig;
  int n = mailbox.last_number + 1;
  mail_new_download_request();
  current_sig = 0;
  return n;
}

std::string service_state(const std::string& state_dir, const std::string& question) {
  std::string cmd = "python3 state.py '" + state_dir + "' '" + question + "'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int item_state(int number) {
  std::string dat = read_file(kEmailDat);
  for (size_t at = kMailRecordSize; at + kMailRecordSize <= dat.size(); at += kMailRecordSize) {
    mail_record r;
    memcpy(&r, dat.data() + at, sizeof r);
    if (r.number == number) return r.state;
  }
  return -1;
}
