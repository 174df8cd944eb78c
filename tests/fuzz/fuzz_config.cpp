// The configuration reader on any VANTORRA.CFG: it never ends the run, and
// every bounded setting ends inside its bounds.
#include "fuzz/harness.h"
#include "gamedata/game_config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  WriteFile("UPDATE.VT", "1\r\nMAP-A.VT\r\n1\r\n");
  WriteFile("MAP-A.VT", std::string(200, '\x05'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFile("VANTORRA.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  ProgramEnded ended{};
  if (RunEndingAllowed(LoadGameConfig, ended)) abort();
  const GameConfigRecord& c = GameConfig;
  if (c.Adjust < 1 || c.StartShips < 10 || c.StartShips > 1000 || c.BonusShips < 0 || c.BonusShips > 1000 ||
      c.HwBounty < 0 || c.HwBounty > 1000000 || c.ToWin < 10 || c.ToWin > 100 || c.CashFactor < 1)
    abort();
  for (int i = 1; i <= 10; ++i)
    if (c.SystemName[i].Length > 8) abort();
  return 0;
}
