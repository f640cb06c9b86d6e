// platform/dos.h -- the operating-system services the program was written
// against: files found without regard to case, wildcard searches, free space,
// file dates, running a command and printing.
//
// The program writes the same file under different cases ("mail.tmp" and
// "MAIL.TMP" are one file), so every file access resolves its name through
// dos_resolve(): an existing entry that matches without regard to case is
// used as it is; a new file is created in the case the caller wrote.
// Directory parts are resolved the same way, one component at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

constexpr int kDosPath = 260;

// Writes the name to use for `name` into out (kDosPath bytes).
void dos_resolve(const char* name, char* out);

// --- the file operations ----------------------------------------------------
//
// Every file the program writes (and reads) goes through one table of
// operations on descriptors and paths.  The Linux table is installed at
// start; a test installs its own to count calls or to make the Nth write,
// sync, rename ... fail with an errno of its choice, and checks that nothing
// is lost.  Paths reaching the table are resolved already.  An open names
// its file relative to a directory descriptor: kDosHere for the current
// directory (and for every absolute path).
enum DosOp {
  kDosOpen, kDosRead, kDosWrite, kDosSeek, kDosSync, kDosTruncate, kDosClose,
  kDosRename, kDosRemove,
  kDosOpCount
};

constexpr int kDosHere = -100;   // the current directory, as the kernel spells it

struct DosFileOps {
  int (*open)(int dir, const char* path, int flags, int mode);   // a descriptor, or -1
  long (*read)(int fd, void* buf, size_t n);                // bytes, 0 at the end, -1
  long (*write)(int fd, const void* buf, size_t n);         // bytes written, or -1
  long (*seek)(int fd, long offset, int whence);            // the new offset, or -1
  int (*sync)(int fd);                                      // to the disk; 0 ok
  int (*truncate)(int fd, long length);                     // 0 ok
  int (*close)(int fd);                                     // 0 ok
  int (*rename)(const char* from, const char* to);          // replaces `to`; 0 ok
  int (*remove)(const char* path);                          // 0 ok
  uint64_t (*free_space)(const char* dir);                  // bytes free on its file system
  int (*writeback)(int fd);                                 // starts writing to the disk; 0 ok
};

// Installs a table; null puts the Linux one back.  Returns the one replaced.
const DosFileOps* dos_file_ops_install(const DosFileOps* ops);
const DosFileOps* dos_file_ops_linux();   // for a test table to pass calls on to

// A stdio stream on the table: fwrite, fputs, fprintf, fseek, fflush and
// fclose reach it through the stream's buffer, so a failing write shows at
// the call that flushes it (fwrite, fflush or fclose) as with a real disk.
// Modes as fopen's ("rb", "wb", "ab", "r+b", "w+b", "a+b").
FILE* dos_fopen(const char* name, const char* mode);
int dos_exists(const char* name);           // 1 when a file or directory of that name exists
long dos_file_size(const char* name);       // -1 when missing
int dos_remove(const char* name);           // 0 removed
int dos_rename(const char* from, const char* to);  // 0 renamed (an existing target fails)
int dos_replace(const char* from, const char* to); // 0: `from` took the place of `to` at once
int dos_truncate(const char* name, long length);   // 0: cut to `length` bytes
int dos_sync(const char* name);                    // 0: what was written to it is on the disk
// Starts writing what was written to it to the disk, without waiting, so
// that a dos_sync after a long write has less left to wait for.
void dos_writeback(const char* name);
// Writes a whole file or nothing: the bytes go to "<name>.new", reach the
// disk, and that file is renamed over `name`, so `name` never exists torn,
// short or empty.  `owner_only` makes it readable by its owner alone.
// 0 written; 1 the temporary file failed, 2 it could not take the place of
// `name`; errno tells why, and the old file is as it was.
int dos_save_whole(const char* name, const void* data, size_t size, bool owner_only);
int dos_file_time(const char* name, time_t* t);    // 0 ok: modification time
int dos_set_file_time(const char* name, time_t t); // 0 ok
int dos_is_directory(const char* name);

// --- received files: one name inside one directory, never through a link -----
//
// A file that the remote names is looked up and opened inside the receive
// directory itself ("" the current one), so a symbolic link already there
// is never followed: it counts as an entry that is not a plain file.
enum DosEntry { kDosNoEntry, kDosPlainFile, kDosOtherEntry };
// What `dir` holds under `name` (matched without regard to case); the
// entry's own spelling goes to `found` (kDosPath bytes) when there is one.
DosEntry dos_entry(const char* dir, const char* name, char* found);
// Opens `name` inside `dir` without following a link.  How: 'n' a new
// file (fails when the name is taken, in any case), 'w' the plain file there
// emptied, 'u' the plain file there for reading and writing from its start.
// Null on failure; errno tells why.
FILE* dos_fopen_in(const char* dir, const char* name, char how);

// Wildcard search with the old rules: name and extension are matched apart,
// '*' takes the rest of its part, '?' one character (or none at the end).
struct DosFind {
  char pattern_dir[kDosPath];
  char pattern[64];
  void* dir;              // the open directory stream
  char name[kDosPath];    // the entry found, as it is on disk
  long size;
  time_t mtime;
};
int dos_find_first(const char* pattern, DosFind* f);  // 0 found
int dos_find_next(DosFind* f);                        // 0 found
void dos_find_close(DosFind* f);
int dos_wild_match(const char* pattern, const char* name);  // 1 when the name matches

uint64_t dos_free_space();   // bytes free on the file system of the current directory

// Runs a command line through the command processor ($COMSPEC when it names
// a program that runs here, else $SHELL, else /bin/sh) and waits for it; an empty or null command starts the
// command processor itself for the user.  Returns its exit status, or -1.
int dos_run(const char* command);
// The command processor for the user, as the DOS shell runs it: the
// current directory is remembered and put back afterwards, whatever the
// user did there.  Its exit status, or -1.
int dos_run_shell();

// Runs a program directly (no command processor) with these arguments
// (argv[0] first, a null after the last) and waits for it; a path without
// a slash is looked for on PATH.  Its exit status, or -1 when it could not
// be started.
int dos_exec(const char* path, char* const argv[]);

// The environment: the value of a variable, null when it is not set or empty.
const char* dos_getenv(const char* name);

// An outside program: the one the environment variable `override` names
// when it is set, else `name` in the current directory (any case), else on
// PATH.  Writes the path to run into out (kDosPath bytes); 0 found.
int dos_find_program(const char* name, const char* override, char* out);

// The printer is a print command: $ORVIK_PRINT when set, else lpr.
int dos_printer_ready();                   // 1 when the print command exists
int dos_print_file(const char* path);      // 0 handed to the print command

// Memory as the program may spend it: a budget of the stand-in's own
// (ORVIK_MEMORY bytes, with an optional K or M; 4 MB when unset), less what
// dos_mem_alloc has handed out.  The figure never needs more than nine
// digits.  Blocks that must stay bounded (the reader's work buffer) come
// from here; a request beyond what is free fails.
constexpr long kDosMemoryDefault = 4L << 20;
constexpr long kDosMemoryMax = 999999999L;
long dos_free_memory();
void* dos_mem_alloc(size_t bytes);    // null when the budget does not have it
void dos_mem_free(void* block);
void dos_set_memory_budget(long bytes);   // tests; 0 back to the environment's

// Today's local date and time.
struct DosDate {
  int year, month, day, hour, minute, second, weekday;
};
DosDate dos_today();
