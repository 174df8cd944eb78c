#include "fixer/morale_run.h"

#include "gamedata/planet_file.h"
#include "platform/runtime/console.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"
#include "util/file_query.h"

void MoraleRun() {
  ConsoleWriteLine("Vantorra Moral Fixer Program");
  if (!FileExists("PLANETS.VT")) {
    ConsoleWriteLine("Unable to find PLANETS.VT");
    SayWhatFailed("no PLANETS.VT", Host::Vfs->NotAFileReason("PLANETS.VT"));
    Halt(99);
  }
  // The dot comes before the read, so after a failure the dots on the screen
  // count the planets tried.
  for (int16_t index = 0; index <= NumPlanets - 1; ++index) {
    ConsoleWrite(".");
    ReadPlanet(index);
    PlanetBuffer.Morale = FixedMorale;
    WritePlanet(index);
  }
  Halt(0);
}
