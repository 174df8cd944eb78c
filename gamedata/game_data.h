// The Game data module's start: old user and planet files converted, the
// alliance file created when missing and loaded, the configuration read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime/short_string.h"

extern ShortString<12> MsgStackFileName;

inline constexpr int AllianceRows = 100;
inline constexpr int AllianceColumns = 14;
// Row i (0..99), column j (1..14) at byte i * 14 + (j - 1).
extern uint8_t AllianceTable[AllianceRows][AllianceColumns];
static_assert(sizeof(AllianceTable) == 1400);

struct UserRecord {
  ShortString<36> FirstText;
  ShortString<36> SecondText;
  uint8_t Value;
  uint8_t Further[181];
};
static_assert(sizeof(UserRecord) == 256);
static_assert(offsetof(UserRecord, SecondText) == 37);
static_assert(offsetof(UserRecord, Value) == 74);

struct LegacyUserRecord {
  ShortString<25> FirstText;
  ShortString<36> SecondText;
  uint8_t Value;
};
static_assert(sizeof(LegacyUserRecord) == 64);
static_assert(offsetof(LegacyUserRecord, SecondText) == 26);
static_assert(offsetof(LegacyUserRecord, Value) == 63);

// A user file of the older format: 100 records of 64 bytes.
inline constexpr int32_t LegacyUserFileSize = 100 * static_cast<int32_t>(sizeof(LegacyUserRecord));
static_assert(LegacyUserFileSize == 6400);

// The game's files whose permission bits a file that the program creates
// takes, the first that is there: the planet file, else the user file.
inline constexpr std::string_view ModeLendingFiles[2] = {"PLANETS.VT", "USERS.VT"};

// The Game data module's start routine, the last of the start-up.
void StartGameData();
// A new ALLIES.DAT of 1400 zero bytes.
void CreateAllianceFile();
// The first 1400 bytes of ALLIES.DAT into AllianceTable, opened read-only.
void LoadAllianceFile();
// A 6400-byte USERS.VT of 64-byte records rewritten as 256-byte records.
void ConvertUserFile();
