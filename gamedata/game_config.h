// The game's settings from VANTORRA.CFG.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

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
  ShortString<8> DoorText;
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
extern GameConfigRecord GameConfig;

void LoadGameConfig();
