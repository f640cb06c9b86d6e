// store/savefiles.h -- downloads of mail turned into save files, and FAX
// pages through the outside converter.
#pragma once
#include <cstddef>

// The name the next download is saved under: "SAV0%03d.BIN" with the save
// number after the present one (for a FAX also past numbers whose page 1
// exists).  *number is that save number.
void save_next_name(bool fax, char* out, size_t size, int* number);

// Renames the download `tmp` to `saved` (replacing a file of that name) and
// makes `number` the present save number.  0 done; 1 the rename failed and
// nothing changed.
int save_take_download(const char* tmp, const char* saved, int number);

// Runs PIP (or $ORVIK_PIP) on the save file through the command processor
// and renames its pages "FAX%03d.PCX" after the save file: "SAV0012.BIN"
// gets "SAV0012.001", "SAV0012.002" ...  Returns the number of pages; a
// missing converter is reported and gives 0; -1 when a page could not be
// renamed (errno tells why; running it again finishes the job).
int fax_pages_convert(const char* save_file);
