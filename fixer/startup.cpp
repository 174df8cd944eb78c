#include "fixer/startup.h"

#include "door/session.h"
#include "gamedata/game_data.h"
#include "machine/comm_port.h"
#include "machine/display_probe.h"
#include "machine/multitasker.h"
#include "machine/transfer.h"
#include "platform/host/host.h"

// Each module after the modules it relies on, the Game data module last: it
// reads the configuration and converts the files the rest of the game expects
// in their current form. The console is bound by StartRunTime before this.
void RunStartUp() {
  // Before any module creates a file: whose bits a new file takes.
  Host::NewFileModeSources[0] = ModeLendingFiles[0];
  Host::NewFileModeSources[1] = ModeLendingFiles[1];
  StartSessionDefaults();
  StartCommPort();
  StartSessionState();
  StartMultitasker();
  StartTransfer();
  StartUtilities();
  StartDoorSession();
  StartGameData();
}
