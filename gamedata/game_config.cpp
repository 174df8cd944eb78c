#include "gamedata/game_config.h"

GameConfigRecord GameConfig;

void LoadGameConfig() {}
