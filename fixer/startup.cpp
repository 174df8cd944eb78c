#include "fixer/startup.h"

#include "door/session.h"
#include "gamedata/game_data.h"
#include "machine/comm_port.h"
#include "machine/display_probe.h"
#include "machine/multitasker.h"
#include "machine/transfer.h"

// Each module after the modules it relies on, the Game data module last: it
// reads the configuration and converts the files the rest of the game expects
// in their current form. The console is bound by StartRunTime before this.
void RunStartUp() {
  StartSessionDefaults();
  StartCommPort();
  StartSessionState();
  StartMultitasker();
  StartTransfer();
  StartUtilities();
  StartDoorSession();
  StartGameData();
}
