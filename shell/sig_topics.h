// shell/sig_topics.h -- which topics a SIG reads and which take part in
// catalog updates, with the date each update starts from.
#pragma once

// The questions "Update ALL Topics?", then one topic after another, with
// the date prompt for each topic updated.  Writes the record when anything
// changed; Esc switches "Update Database Catalog..." off again.
void update_topics_dialog();

// Menu actions: "UPDATE Database Catalog" (SIG menu) and "Change Topic
// Defaults..." (SIG options).
int update_catalog_action(int item);
int topic_defaults_action(int item);
