// shell/fax.h -- the pages of a received FAX through the outside viewer
// VRXFAX.EXE: shown one by one, or printed on a dot-matrix or laser printer.
//
// The pages of the current mailbox item are the files named by its
// file_name without the extension, a dot and the page number in three
// digits ("SAV0012.001"); its attachment field is the page count plus 1.
// VRXFAX.EXE is found in the current directory, then on PATH
// ($ORVIK_VRXFAX may name another program), and started directly with the
// arguments "VRXFAX", the page file and, when printing, "DPRINT" or
// "LPRINT".  Its return value 0 means the page was done.
#pragma once

enum FaxMode { kFaxView = 0, kFaxDotMatrix = 1, kFaxLaser = 2 };

void fax_pages(int mode);
