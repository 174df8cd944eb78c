// The game's settings from VANTORRA.CFG: start values, the file's lines of
// KEY value, and the clamps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/short_string.h"

struct GameConfigRecord {
  ShortString<8> SystemName[11];  // entries 1..10; entry 0 unused
  ShortString<36> CompName;
  int16_t Adjust;
  int16_t CompLaunch;
  int16_t CompScout;
  int16_t ShipRange;
  uint8_t Timeout;
  bool OtherNode;
  bool EasyGame;
  bool Privacy;
  ShortString<8> DoorText;  // no key sets it; stands directly before LogMode
  char LogMode;
  int16_t MinAutoFleet;
  ShortString<36> ConfigSysopName;
  int16_t StartShips;
  uint8_t ToWin;
  int16_t BonusShips;
  int16_t ScoutRange;
  int16_t LoHwPlanet;
  int16_t CashFactor;
  int32_t HwBounty;
};
static_assert(offsetof(GameConfigRecord, LogMode) == offsetof(GameConfigRecord, DoorText) + sizeof(ShortString<8>));
extern GameConfigRecord GameConfig;

// Reads VANTORRA.CFG into GameConfig and then, as its second half, loads the
// update state and the star map (LoadUpdateState). Without VANTORRA.CFG the
// program ends with 99 after its message and three beeps.
void LoadGameConfig();
