// terminal/protocol_menu.h -- the protocol window of the online session.
//
// A window titled "Protocol" listing the seven choices (1 - Xmodem Checksum
// ... 7 - Ascii) and "Selection:"; the digits 1-7 choose, Esc leaves, any
// other key beeps.  protocol_from_choice() (transfer/transfer.h) turns the
// choice into the protocol code.
#pragma once

int protocol_menu();   // 1-7, 0 for Esc
