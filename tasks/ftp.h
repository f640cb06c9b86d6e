// tasks/ftp.h -- the service's Internet FTP gateway: the commands that both
// the FTP window (terminal/ftp_window.h) and the user's command files send,
// the list of fetched files, and the download of those files from the
// service workspace afterwards.
//
// The gateway is a line-mode FTP client at the host ("GO INTERNET FTP",
// prompt "FTP>").  What it fetches lands in the user's workspace; every
// fetch is recorded by name in FTP.TMP ("%s\r\n" a name), from which
// ftp_workspace_fetch later downloads the files by ZMODEM into the download
// directory and ftp_workspace_delete removes them there.
//
// A name that comes from the host's listing is checked before it is
// recorded or sent as a local name: one with a path, a blank, a wildcard or
// a control character is refused (ftp_name_usable).  A name of two dots or
// more is fetched under a local name whose dots but the last are dashes
// (file.tar.gz is stored as file-tar.gz).
//
// The current name (the file or directory being acted on) lives in the
// shared line buffer (core/words.h): its first word.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char* kFtpList = "FTP.TMP";
constexpr const char* kFtpPrompt = "FTP>";

struct FtpGateway {
  int16_t downloads;      // FTP.TMP holds names recorded since the flag was cleared
  char last_host[64];     // the host the gateway was last opened on in this session ("" none)
  char dir[128];          // where a command file's line took the gateway ("" its top directory)
};
extern FtpGateway ftp_gateway;
void ftp_gateway_reset();   // a new session: no host, nothing recorded

// Makes the host show its prompt and leaves the words of the host's last
// line in the shared line buffer.  With refresh (the online options asking
// whether the gateway is open, on a cleared screen) the prompt is asked for
// with "/LEN 0" outside the modem window.
void ftp_wait_prompt(int refresh);
// 1 when the host's last line (in the shared line buffer) ends in "FTP>".
int ftp_at_prompt();

// 1 when `name` may be recorded and given to the gateway as a local name.
int ftp_name_usable(const char* name);
// The local name of a fetch: every dot but the last becomes "-"; the name
// itself when it has fewer than two dots.
void ftp_local_name(const char* name, char* out, size_t size);
// Appends the name to FTP.TMP (a new list when the flag is clear) and sets
// the flag.  1 when the file cannot be written: a beep, nothing recorded.
int ftp_list_add(const char* name);

// Fetches the current name: records it, sends the transfer type ("binary"
// or "ascii") and the get command, with the local name when it differs.
// 1 when the current name is empty or refused (nothing sent).
int ftp_get(const char* type);
int ftp_get_binary();
// "get "NAME" tt": the file shown on the terminal, recorded when `record`.
int ftp_display(int record);

// The command file's keywords.
void ftp_start();                 // "DOFTP": a new list, no host
int ftp_line(const char* line);   // "FTP host [dir ...] file": 1 the line failed
void ftp_end();                   // "ENDFTP": leave the gateway, fetch what it got
// The files of FTP.TMP from the workspace into the download directory (and
// off the workspace with the "z" option).  1 when a step failed.
int ftp_workspace_fetch();
int ftp_workspace_delete();
