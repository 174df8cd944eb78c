// The update state and the star map on any bytes. A bad number ends the run
// with 106 and a map that cannot be opened with its DOS code; nothing else
// may end it.
#include <string>

#include "fuzz/harness.h"
#include "gamedata/game_config.h"
#include "gamedata/update_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  WriteFile("VANTORRA.CFG", "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteFile("UPDATE.VT", input);
  // The same bytes serve as every default map.
  for (char letter = 'A'; letter <= 'H'; ++letter) WriteFile((std::string("MAP-") + letter + ".VT").c_str(), input);
  MapName = ShortString<8>();
  ProgramEnded ended{};
  if (RunEndingAllowed(LoadGameConfig, ended)) {
    bool allowed = ended.Error && (ended.Status == 106 || ended.Status == 2 || ended.Status == 3 || ended.Status == 5);
    if (!allowed) abort();
    return 0;
  }
  if (MapName.empty()) abort();
  return 0;
}
