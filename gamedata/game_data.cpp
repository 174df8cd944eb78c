#include "gamedata/game_data.h"

#include "gamedata/game_config.h"
#include "gamedata/planet_file.h"
#include "platform/runtime/console.h"
#include "platform/runtime/files.h"
#include "platform/runtime/random.h"
#include "util/file_query.h"

ShortString<12> MsgStackFileName;
uint8_t AllianceTable[AllianceRows][AllianceColumns];

void StartGameData() {
  MsgStackFileName = "MSGSTACK.VT";
  if (!FileExists("ALLIES.DAT")) CreateAllianceFile();
  // The older formats are told by their size alone; a missing file is 0.
  if (TotalFileSize("USERS.VT") == LegacyUserFileSize) ConvertUserFile();
  if (TotalFileSize("PLANETS.VT") == LegacyPlanetFileSize) ConvertPlanetFile();
  Randomize();  // for the star map drawn at random when none is named
  LoadAllianceFile();
  LoadGameConfig();
}

// Created whole or not at all: a short ALLIES.DAT left by a full disk or a
// crash would stop every later run, so the table is written under another
// name and put in place only once it is complete on disk.
void CreateAllianceFile() {
  for (auto& row : AllianceTable)
    for (uint8_t& element : row) element = 0;
  RecordFile allies;
  Assign(allies, "ALLIES.TMP");
  RewriteReplacement(allies, "ALLIES.DAT", 1);
  BlockWrite(allies, AllianceTable, sizeof AllianceTable);
  CloseAndReplace(allies, "ALLIES.DAT");
}

void LoadAllianceFile() {
  RecordFile allies;
  Assign(allies, "ALLIES.DAT");
  // The one open that needs no write access, so that a read-only alliance
  // file loads too.
  FileMode = OpenMode::ReadOnly;
  Reset(allies, 1);
  FileMode = OpenMode::ReadWrite;
  BlockRead(allies, AllianceTable, sizeof AllianceTable);
  Close(allies);
}

namespace {

// An old text assigned to a new field of capacity 36 as the run time assigns
// it: the length byte, then that many of the bytes that follow it in the
// record, at most 36. An old length above the old capacity thus takes bytes
// of the next field.
ShortString<36> TextAt(const uint8_t* record, std::size_t offset) {
  std::size_t length = record[offset];
  if (length > 36) length = 36;
  return std::string_view(reinterpret_cast<const char*>(record + offset + 1), length);
}

}  // namespace

void ConvertUserFile() {
  ConsoleWriteLine("New User File Format: Converting");
  RecordFile oldFile;
  Assign(oldFile, "USERS.VT");
  Reset(oldFile, sizeof(LegacyUserRecord));
  RecordFile newFile;
  Assign(newFile, "USERS.TMP");
  RewriteReplacement(newFile, "USERS.VT", sizeof(UserRecord));
  do {
    uint8_t old[sizeof(LegacyUserRecord)];
    BlockRead(oldFile, old, 1);
    UserRecord user{};  // all 256 bytes zero
    user.FirstText = TextAt(old, offsetof(LegacyUserRecord, FirstText));
    user.SecondText = TextAt(old, offsetof(LegacyUserRecord, SecondText));
    user.Value = old[offsetof(LegacyUserRecord, Value)];
    BlockWrite(newFile, &user, 1);
  } while (!Eof(oldFile));
  Close(oldFile);
  // USERS.VT is never missing: the new file takes its place in one step.
  CloseAndReplace(newFile, "USERS.VT");
}
