// reader/download_mark.h -- a catalog entry marked for download in the next
// session: the database reader's "[F9] to Download".
#pragma once

// Asks for the local file name (and, for a group of files, which members)
// in a box over the reader, and queues a download request (kind 3) with
// the owner, topic, title and date (the size text, or "Group") given.
// 0 marked; 1 nothing queued (no member chosen, no name, a name that
// cannot be written).
int download_mark(const char* owner, const char* topic, const char* title, const char* date);
