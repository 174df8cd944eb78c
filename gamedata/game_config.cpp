/*
 * Fills GameConfig in three passes whose order matters. The start values go in first, so that a
 * key left out of the file keeps its default; then each line of VANTORRA.CFG is split into key and
 * value and stored; the clamps come last, when no later line can undo them. The update state is
 * loaded after the configuration file is closed.
 */
#include "gamedata/game_config.h"

#include "gamedata/planet_file.h"
#include "gamedata/update_state.h"
#include "platform/runtime/console.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"
#include "platform/runtime/text_file.h"
#include "util/beep.h"
#include "util/file_query.h"
#include "util/strings.h"

GameConfigRecord GameConfig;

namespace {

// Timeout and ConfigSysopName have no start value of their own: they keep
// the zero they start the run with.
void SetStartValues() {
  static constexpr const char* systemNames[] = {"Arakis", "Ballox", "C'min", "Darmok",  "Eggda",
                                                "Flutis", "G'itit", "Hroon", "Ikannis", "Jarrad"};
  // The list counts from 0 and SystemName from 1, so entry 1 takes systemNames[0] and entry 10
  // takes systemNames[9].
  for (int n = 1; n <= 10; ++n) GameConfig.SystemName[n] = systemNames[n - 1];
  GameConfig.CompName = "The Terminator";
  GameConfig.Adjust = 60;
  GameConfig.CompLaunch = 25;
  GameConfig.CompScout = 25;
  GameConfig.ShipRange = 20;
  GameConfig.OtherNode = false;
  GameConfig.EasyGame = true;
  GameConfig.Privacy = true;
  GameConfig.LogMode = 'N';
  GameConfig.MinAutoFleet = 300;
  GameConfig.StartShips = 20;
  GameConfig.ToWin = NumPlanets;
  GameConfig.BonusShips = 10;
  GameConfig.ScoutRange = 2;
  GameConfig.LoHwPlanet = 0;
  GameConfig.CashFactor = 10;
  GameConfig.HwBounty = 0;
  GameConfig.DoorText = "DOOR";
}

// The settings keep the two's-complement low part of the number, unchecked;
// the clamps come afterwards.
int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }
// For example, TOWIN 300 is kept as 300 - 256 = 44, which the clamp lets pass, while 256 becomes 0
// and is raised to 10.
uint8_t Low8(int32_t value) { return static_cast<uint8_t>(value); }

// The key must come in upper case, since the comparisons are exact. An unknown key matches no test
// and changes nothing. When a key stands in the file twice, the later line wins, as each call
// overwrites the field.
void StoreSetting(const String& key, const String& value) {
  static const String systemKeys[] = {"",        "SYSTEM1", "SYSTEM2", "SYSTEM3", "SYSTEM4", "SYSTEM5",
                                      "SYSTEM6", "SYSTEM7", "SYSTEM8", "SYSTEM9", "SYSTEM10"};
  for (int n = 1; n <= 10; ++n)
    if (key == systemKeys[n].View()) GameConfig.SystemName[n] = value;
  if (key == "COMPNAME") GameConfig.CompName = value;
  if (key == "ADJUST") GameConfig.Adjust = Low16(StrToInt(value));
  if (key == "COMPLAUNCH") GameConfig.CompLaunch = Low16(StrToInt(value));
  if (key == "COMPSCOUT") GameConfig.CompScout = Low16(StrToInt(value));
  if (key == "SHIPRANGE") GameConfig.ShipRange = Low16(StrToInt(value));
  if (key == "TIMEOUT") GameConfig.Timeout = Low8(StrToInt(value));
  if (key == "OTHERNODE") GameConfig.OtherNode = IsYes(value);
  // This setting and Privacy start as true, so a line with a value that IsYes does not accept
  // turns them off.
  if (key == "EASYGAME") GameConfig.EasyGame = IsYes(value);
  if (key == "PRIVACY") GameConfig.Privacy = IsYes(value);
  // An empty value has no first character to take: the mode stays as it was.
  if (key == "LOGMODE" && !value.empty()) GameConfig.LogMode = value.At(1);
  if (key == "MINAUTOFLEET") GameConfig.MinAutoFleet = Low16(StrToInt(value));
  if (key == "SYSOPNAME") GameConfig.ConfigSysopName = value;
  if (key == "STARTSHIPS") GameConfig.StartShips = Low16(StrToInt(value));
  if (key == "TOWIN") GameConfig.ToWin = Low8(StrToInt(value));
  if (key == "BONUSSHIPS") GameConfig.BonusShips = Low16(StrToInt(value));
  if (key == "SCOUTRANGE") GameConfig.ScoutRange = Low16(StrToInt(value));
  if (key == "LOHW_PLANET") GameConfig.LoHwPlanet = Low16(StrToInt(value));
  if (key == "CASHFACTOR") GameConfig.CashFactor = Low16(StrToInt(value));
  // The only number kept at its full 32 bits, because its upper limit of 1000000 does not fit in
  // 16.
  if (key == "HWBOUNTY") GameConfig.HwBounty = StrToInt(value);
}

// Works on the narrowed values: ADJUST 40000 has become 40000 - 65536 = -25536 by now and ends as
// 1. The start values all lie within these limits, so only a line of the file can make a clamp
// act.
void ClampSettings() {
  if (GameConfig.Adjust <= 0) GameConfig.Adjust = 1;
  if (GameConfig.StartShips < 10) GameConfig.StartShips = 10;
  if (GameConfig.StartShips > 1000) GameConfig.StartShips = 1000;
  if (GameConfig.BonusShips < 0) GameConfig.BonusShips = 0;
  if (GameConfig.BonusShips > 1000) GameConfig.BonusShips = 1000;
  if (GameConfig.HwBounty < 0) GameConfig.HwBounty = 0;
  if (GameConfig.HwBounty > 1000000) GameConfig.HwBounty = 1000000;
  if (GameConfig.ToWin < 10) GameConfig.ToWin = 10;
  if (GameConfig.ToWin > NumPlanets) GameConfig.ToWin = NumPlanets;
  if (GameConfig.CashFactor < 1) GameConfig.CashFactor = 1;
}

}  // namespace

void LoadGameConfig() {
  SetStartValues();
  // Tested before the file is opened, so that a missing file ends with 99 and its own message, not
  // with the run-time error of a failed open.
  if (!FileExists("VANTORRA.CFG")) {
    ConsoleWriteLine("UNABLE TO OPEN VANTORRA.CFG!  FATAL ERROR!");
    Beep();
    Beep();
    Beep();
    SayWhatFailed("no VANTORRA.CFG", Host::Vfs->NotAFileReason("VANTORRA.CFG"));
    Halt(99);
  }
  TextFile cfg;
  Assign(cfg, "VANTORRA.CFG");
  Reset(cfg);
  do {
    String line;
    ReadLine(cfg, line);
    // The test for an empty line must stand first, since At(1) needs a character to look at. A
    // semicolon counts as a comment only in the first column.
    if (!line.empty() && line.At(1) != ';') {
      // The key is what stands before the first space; the value is the 99
      // characters from that space on (from the first character when there
      // is none). Positions count from 1, 0 for no space.
      std::size_t found = line.View().find(' ');
      // For "TOWIN 50", found is 5 and space is 6. The key's part is then cut with its space,
      // which RemoveChar drops, and the value starts at index 5, so CleanText is handed " 50" with
      // the space still in front.
      uint8_t space = found == std::string_view::npos ? 0 : static_cast<uint8_t>(found + 1);
      String key = UpperCase(RemoveChar(LeftPart(line, space), ' '));
      String value = CleanText(line.View().substr(space == 0 ? 0 : space - 1, 99));
      StoreSetting(key, value);
    }
  } while (!Eof(cfg));
  Close(cfg);
  ClampSettings();
  LoadUpdateState();
}
