// core/cmdline.h -- the command line of orvik.
//
// Start-up examines the arguments in three steps (the screen is built
// between them): the colour choice, the FTP start, then every argument
// against the option table, first match wins.  An argument taken as a value
// ("ftp 9600", "irq5 0x3E8", "lw 5") is looked at again in its own turn and
// normally matches nothing; an argument that matches nothing is ignored.
//
//   test (in order)                 effect
//   contains ".cmd" or ".CMD"       a user command file for the next session
//   "exit" (any case)               log in at once, end after the session
//   first letter q                  quiet: no warning beeps
//   first letter z                  delete FTP'd files from the workspace
//   "ftp" (any case)                FTP mode; BaudRate from the next argument
//   first letter v                  VT100 emulation on
//   "nolog..."                      nothing written to the session capture
//   "irq<n>" [base]                 IRQ override and base address (0x.., 0.., decimal)
//   "com<n>"                        CommPort n when 1-4 (not saved for its own sake)
//   "lw<n>" / "lw n"                pause after each line of a text upload, at least 1
//   "cw<n>" / "cw n"                pause after each character, likewise
#pragma once

// A single argument one character long, a digit 1-9: the colour set (else 0).
int cmdline_colour(int argc, char** argv);

// The first argument is "ftp" (any case).
int cmdline_ftp_first(int argc, char** argv);

// Runs every argument through the option table (argv[1] ... argv[argc-1]).
void cmdline_options(int argc, char** argv);

// The long options, which end the program before anything else: "--help"
// and "--version" print and give 0; any other argument beginning with "--"
// is a mistake: a line and the usage on standard error, 2.  -1 when there
// is none and the program goes on.
int cmdline_info(int argc, char** argv);
