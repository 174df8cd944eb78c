/*
 * Dumps the one planet record in PlanetBuffer, not the file.
 */
#include "fixer/state_dump.h"

#include "gamedata/planet_file.h"

void DumpGameDataState() { DumpHex("PlanetBuffer", &PlanetBuffer, sizeof PlanetBuffer); }
