#include "gamedata/update_state.h"

ShortString<8> MapName;
int32_t UpdateNumber;
uint8_t MapX[NumPlanets];
uint8_t MapY[NumPlanets];

void LoadUpdateState() {}
