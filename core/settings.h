// core/settings.h -- the settings record and its file ORVIK.CFG.
//
// The record is the exact 1536-byte image of ORVIK.CFG: little-endian
// integers, NUL-terminated strings in fixed-width fields.  One instance lives
// for the whole run behind the global pointer `cfg`; changes are made in
// memory, marked with settings_dirty, and written back whole.
//
//   offset  width        field              meaning
//   0       char[13]     Username           the user's name on the service
//   13      char[13]     Password           the service password, scrambled
//   26      char[17]     PhoneNum           appended to DialPfix to dial
//   43      char[40]     RealName           the user's full name
//   83      char[13]     Access             route: Tymnet, SprintNet, Direct, PTT ...
//   96      char[24]     DialPfix           modem dial prefix
//   120     80 bytes     reserved
//   200     int16        BaudRate
//   202     int16        CommPort           1-4
//   204     int16        SigCount           SIGs in use, 0-32
//   206     char[32][20] SigName
//   846     int32[32]    SigHighMsg         host's highest message fetched
//   974     int32[32]    SigDiskPtr         the reader's NEW marker
//   1102    uint16       SessionFlags       session master switches
//   1104    int16        AutoPrint
//   1106    int16        DeleteAfterImport
//   1108    29 bytes     reserved
//   1137    int16        Protocol           1 XMODEM ... 5 YMODEM batch
//   1139    char[13]     reserved
//   1152    uint16[32]   SigFlags           per-SIG switches
//   1216    4 bytes      reserved
//   1220    char[41]     Courtesy           sponsor text for the main window title
//   1261    char[13]     NetHost            host name for the 20/20 route
//   1274    char[32][4]  SigCode            per-SIG menu code ("DEF" = default SIG)
//   1402    char[32]     FilePath           download directory, no trailing slash
//   1434    int16[32]    SigNewCount        unread forum messages per SIG
//   1498    4 bytes      reserved
//   1502    char[34]     reserved
//
// Reserved areas are kept exactly as read.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kMaxSigs = 32;
constexpr int kSettingsSize = 1536;
constexpr const char* kConfigName = "ORVIK.CFG";

#pragma pack(push, 1)
struct Settings {
  char Username[13];
  char Password[13];
  char PhoneNum[17];
  char RealName[40];
  char Access[13];
  char DialPfix[24];
  uint8_t reserved_120[80];
  int16_t BaudRate;
  int16_t CommPort;
  int16_t SigCount;
  char SigName[kMaxSigs][20];
  int32_t SigHighMsg[kMaxSigs];
  int32_t SigDiskPtr[kMaxSigs];
  uint16_t SessionFlags;
  int16_t AutoPrint;
  int16_t DeleteAfterImport;
  uint8_t reserved_1108[29];
  int16_t Protocol;
  uint8_t reserved_1139[13];
  uint16_t SigFlags[kMaxSigs];
  uint8_t reserved_1216[4];
  char Courtesy[41];
  char NetHost[13];
  char SigCode[kMaxSigs][4];
  char FilePath[32];
  int16_t SigNewCount[kMaxSigs];
  uint8_t reserved_1498[4];
  uint8_t reserved_1502[34];
};
#pragma pack(pop)

// SessionFlags bits.
enum : uint16_t {
  kEmailMaster = 0x0001,
  kRetrieveMail = 0x0002,
  kSendMail = 0x0004,
  kSigMaster = 0x0008,
  kGetSigMessages = 0x0010,
  kPostSigMessages = 0x0020,
  kClearMailbox = 0x0800,
};

// SigFlags bits.
enum : uint16_t {
  kSigOn = 0x0001,
  kSigScheduled = 0x0002,
  kSigRetrieve = 0x0004,
  kSigPost = 0x0008,
  kSigDownload = 0x0010,
  kSigUpload = 0x0020,
  kSigCatalog = 0x0040,
  kSigTopicList = 0x0080,
  kSigReadMethod = 0x0100,
  kSigTopicDefaults = 0x0200,
  kSigAuxScript = 0x0400,
};

extern Settings* cfg;        // the record, from settings_load to the end of the run
extern int settings_dirty;   // the record changed since it was last saved
extern int first_run_state;  // 0 normal, 1 file created now, 2 Username empty

constexpr const char* kDefaultDialPrefix = "ATV1&C1&D2DT";

void settings_load();        // reads ORVIK.CFG, creating it when missing
void settings_save();        // writes the whole record back
int settings_try_save();     // the same, 0 written; a failure leaves ORVIK.CFG as it was
void settings_defaults();    // the defaults, in memory only
void settings_write_new();   // finishing defaults, then write the file
void sig_table_clear();      // empties all 32 SIG entries
void password_get(char* out);          // the stored password unscrambled (13 bytes)
void password_put(const char* text);   // scrambles text into Password
void shutdown_files();       // the file part of every orderly exit

// Copies the values of the settings dialog into the record: trims, applies
// the FilePath, DialPfix and CommPort rules, marks the record dirty.
struct SettingsForm {
  char RealName[40];
  char Username[13];
  char Password[13];   // empty or shorter than 3: the stored password is kept
  char Access[13];
  char PhoneNum[17];
  char DialPfix[24];
  char FilePath[32];
  int CommPort;
  int BaudRate;
};
void settings_accept(const SettingsForm& form);

// Start-up check: a Protocol outside 1-5 becomes 4 and the record is dirty.
void settings_validate();

// The menu switch variables that mirror SessionFlags (and AutoPrint).
struct SessionSwitches {
  int16_t email_master, retrieve_mail, send_mail;
  int16_t sig_master, get_sig_messages, post_sig_messages;
  int16_t clear_mailbox, autoprint;
  int16_t spare_40, spare_80;   // bits 0x40 and 0x80: kept, shown nowhere
};
extern SessionSwitches session_switches;
void session_switches_load();   // from SessionFlags and AutoPrint
void session_switches_store();  // back into SessionFlags (master rules applied)
