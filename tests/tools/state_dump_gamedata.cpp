/*
 * Prints the game configuration, the map and the planet buffer as they stand in memory, without
 * loading anything itself. Single settings go out as numbers, flags or texts; the alliance table
 * and the planet buffer go out as raw bytes.
 */
#include "tools/state_dump.h"

#include "gamedata/game_config.h"
#include "gamedata/game_data.h"
#include "gamedata/planet_file.h"
#include "gamedata/update_state.h"

void DumpGameDataState() {
  const GameConfigRecord& c = GameConfig;
  // These names are read from index 1, the map coordinates below from index 0; the printed index
  // is the one the code uses.
  for (int n = 1; n <= 10; ++n) DumpText("SystemName", n, c.SystemName[n].View());
  DumpText("CompName", c.CompName.View());
  DumpNumber("Adjust", c.Adjust);
  DumpNumber("CompLaunch", c.CompLaunch);
  DumpNumber("CompScout", c.CompScout);
  DumpNumber("ShipRange", c.ShipRange);
  DumpNumber("Timeout", c.Timeout);
  DumpFlag("OtherNode", c.OtherNode);
  DumpFlag("EasyGame", c.EasyGame);
  DumpFlag("Privacy", c.Privacy);
  DumpText("DoorText", c.DoorText.View());
  // A single character has no terminator, so the view is given its length of 1; a zero byte prints
  // as \x00.
  DumpText("LogMode", std::string_view(&c.LogMode, 1));
  DumpNumber("MinAutoFleet", c.MinAutoFleet);
  DumpText("ConfigSysopName", c.ConfigSysopName.View());
  DumpNumber("StartShips", c.StartShips);
  DumpNumber("ToWin", c.ToWin);
  DumpNumber("BonusShips", c.BonusShips);
  DumpNumber("ScoutRange", c.ScoutRange);
  DumpNumber("LoHwPlanet", c.LoHwPlanet);
  DumpNumber("CashFactor", c.CashFactor);
  DumpNumber("HwBounty", c.HwBounty);

  DumpText("MsgStackFileName", MsgStackFileName.View());
  // sizeof covers the whole table only while AllianceTable is an array; for a pointer it would
  // give the pointer's size.
  DumpHex("AllianceTable", AllianceTable, sizeof AllianceTable);

  DumpText("MapName", MapName.View());
  DumpNumber("UpdateNumber", UpdateNumber);
  for (int i = 0; i < NumPlanets; ++i) DumpNumber("MapX", i, MapX[i]);
  for (int i = 0; i < NumPlanets; ++i) DumpNumber("MapY", i, MapY[i]);

  // The record's memory as it lies, any padding included, so a change of its layout changes this
  // line.
  DumpHex("PlanetBuffer", &PlanetBuffer, sizeof PlanetBuffer);
}
