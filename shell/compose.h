// shell/compose.h -- the message composer: a header form above the text,
// the text in the kit's editor, and a new pending item in the mailbox.
//
// The text reaches its side file "M%d.mai" (CR LF lines, one Ctrl-Z) whole
// before the item's record is appended, so no record is ever without its
// text; a side file whose item was not sent is removed again.
#pragma once
#include <cstdint>

enum ComposeMode {
  kComposeMail,       // "CREATE NEW Message": to a user, or a file to send
  kComposeInternet,   // "INTERNET (Send)"
  kComposeForum,      // "CREATE New Forum Message" in the current SIG
  kComposeUpload,     // "FILE Upload To Database": file, title, keywords, description
  kComposeReply,      // F3 in a viewer: an answer to the current item
  kComposeList,       // "SEND to List": mail to a distribution list
};

// 0 when an item was recorded; 1 when nothing was (Esc in the form, a
// refused file, the text not sent).
int compose_new(ComposeMode mode);
int compose_reply();    // to the current mailbox item (a received one)
// Mail to the distribution list `list` ("NAME.DIS"): when the list has no
// pending list-update item, a beep and one is queued first, so that the
// service has the list when the mail reaches it.
int compose_list(const char* list);

// The forum reader's answers to a message it has written to "TMPTXT.$$$":
// a forum reply in the current SIG (To preset with the author and open to
// change; `quote` loads the message into the reply), and a private reply,
// mail to the author.
int compose_forum_reply(int32_t number, const char* author, const char* topic, const char* subject,
                        int quote);
int compose_private_reply(int32_t number, const char* author, const char* topic, const char* subject);

// F8 on a sent or failed item: To and Subject edited over the header
// window and the item queued again (the viewer is left).
void resend_header_edit();

// The editor's title: position, characters in the buffer, typing mode.
void compose_position_title(int editor);

void compose_reset();
