// shell/sig_picker.h -- choosing a SIG and choosing one of its topics.
//
// Both pickers are a window holding one pick-list field; Up and Down move
// the highlight, Enter chooses, Esc cancels.
#pragma once

// The two pick lists; the topic list becomes the store's topic picker
// (store/sigs.h, topic_select).  Once at start-up.
void sig_pickers_create();

// All SIGs, or only the scheduled ones.  0: the chosen SIG is current and
// its record loaded.  1: cancelled; with no SIG to offer, a beep and
// "No SIG Sessions scheduled." first.
int sig_pick(int scheduled_only);

enum TopicMode {
  kTopicPlain,     // Esc answers the SIG's first topic
  kTopicReader,    // over the reader's page; Esc answers nothing
  kTopicEdit,      // Esc answers nothing
  kTopicDelete,    // the chosen topic is removed and the record written
  kTopicCatalog,   // no list: the update-topics dialog (a SIG without topics beeps)
};

// The topics of the current record whose names are longer than two
// characters.  Returns the chosen topic's index, -1 for none; the first
// word of the answer is left in the shared line buffer.
int topic_pick(TopicMode mode);

void sig_pickers_reset();
