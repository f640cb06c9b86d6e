// store/savefiles.h -- downloads of mail turned into save files, and FAX
// pages through the outside converter.
#pragma once
#include <cstddef>

// Renames the download `tmp` to the next "SAV0%03d.BIN" (for a FAX the
// number also skips numbers whose page 1 exists) and writes its name to out.
int save_take_download(const char* tmp, bool fax, char* out, size_t size);

// Runs PIP (or $ORVIK_PIP) on the save file through the command processor
// and renames its pages "FAX%03d.PCX" to "SAV0%03d.%03d".  Returns the
// number of pages; a missing converter is reported and gives 0.
int fax_pages_convert(const char* save_file);
