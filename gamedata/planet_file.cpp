#include "gamedata/planet_file.h"

#include "platform/runtime/console.h"
#include "platform/runtime/files.h"

PlanetRecord PlanetBuffer;

namespace {

// Opened and closed within each call; never held open between them.
RecordFile PlanetFile;

bool ValidIndex(int16_t index) { return index >= 0 && index <= NumPlanets - 1; }

}  // namespace

void ReadPlanet(int16_t index) {
  if (!ValidIndex(index)) return;
  Assign(PlanetFile, "PLANETS.VT");
  Reset(PlanetFile, sizeof(PlanetRecord));
  Seek(PlanetFile, index);
  BlockRead(PlanetFile, &PlanetBuffer, 1);
  Close(PlanetFile);
}

void WritePlanet(int16_t index) {
  if (!ValidIndex(index)) return;
  Assign(PlanetFile, "PLANETS.VT");
  Reset(PlanetFile, sizeof(PlanetRecord));
  Seek(PlanetFile, index);
  BlockWrite(PlanetFile, &PlanetBuffer, 1);
  Close(PlanetFile);
}

// The old file stays under its name until the new one is complete on disk;
// then the new one takes its place in one step.
void ConvertPlanetFile() {
  ConsoleWriteLine("New Planet File Format: Converting");
  RecordFile oldFile, newFile;
  Assign(oldFile, "PLANETS.VT");
  Reset(oldFile, sizeof(LegacyPlanetRecord));
  Assign(newFile, "PLANETS.TMP");
  RewriteReplacement(newFile, "PLANETS.VT", sizeof(PlanetRecord));
  do {
    LegacyPlanetRecord old;
    BlockRead(oldFile, &old, 1);
    PlanetRecord record = {};
    record.Field0 = old.Field0;
    record.Field1 = old.Field1;
    record.Field2 = old.Field2;
    record.Value3[0] = old.Value3[0];
    record.Value3[1] = old.Value3[1];
    record.Morale = old.Morale;
    for (int i = 0; i < 4; ++i) record.Value6[i] = old.Value6[i];
    BlockWrite(newFile, &record, 1);
  } while (!Eof(oldFile));
  Close(oldFile);
  CloseAndReplace(newFile, "PLANETS.VT");
}
