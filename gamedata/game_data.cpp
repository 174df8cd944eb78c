#include "gamedata/game_data.h"

ShortString<12> MsgStackFileName;
uint8_t AllianceTable[AllianceRows][AllianceColumns];

void StartGameData() {}
void CreateAllianceFile() {}
void LoadAllianceFile() {}
void ConvertUserFile() {}
