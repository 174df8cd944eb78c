// The update state from UPDATE.VT and the star map: two coordinates for each
// planet.
#pragma once

#include <cstdint>

#include "gamedata/planet_file.h"
#include "platform/runtime/short_string.h"

extern ShortString<8> MapName;  // the star map file
extern int32_t UpdateNumber;    // line 3 of UPDATE.VT; 1 without the file
// Where no map is named: a slot that names one in place of the random draw
// (the look's, so that every look at a directory says the same); empty for
// a run, which draws.
using MapChoice = void (*)(ShortString<8>& mapName);
extern MapChoice ChooseMapHook;
extern uint8_t MapX[NumPlanets];
extern uint8_t MapY[NumPlanets];

// The second half of LoadGameConfig: UPDATE.VT, the map name (MAP-A.VT to
// MAP-H.VT at random when none is given), then the map's first 200 bytes.
void LoadUpdateState();
