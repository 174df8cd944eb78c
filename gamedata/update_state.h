// The update state from UPDATE.VT and the star map.
#pragma once

#include <cstdint>

#include "gamedata/planet_file.h"
#include "platform/short_string.h"

extern ShortString<8> MapName;
extern int32_t UpdateNumber;
extern uint8_t MapX[NumPlanets];
extern uint8_t MapY[NumPlanets];

// The second half of LoadGameConfig: UPDATE.VT, the map name, the map.
void LoadUpdateState();
