// The Game data module's start: old user and planet files converted, the
// alliance file created when missing and loaded, the configuration read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/short_string.h"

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

void StartGameData();
void CreateAllianceFile();
void LoadAllianceFile();
void ConvertUserFile();
