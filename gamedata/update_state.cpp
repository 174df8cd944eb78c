#include "gamedata/update_state.h"

#include "platform/runtime/random.h"
#include "platform/runtime/text_file.h"
#include "util/file_query.h"

ShortString<8> MapName;
int32_t UpdateNumber;
MapChoice ChooseMapHook;
uint8_t MapX[NumPlanets];
uint8_t MapY[NumPlanets];

void LoadUpdateState() {
  if (FileExists("UPDATE.VT")) {
    TextFile update;
    Assign(update, "UPDATE.VT");
    Reset(update);
    ReadInteger(update);  // the first line's number is not kept
    SkipLine(update);
    ReadLine(update, MapName);
    UpdateNumber = ReadInteger(update);
    SkipLine(update);
    Close(update);
  } else {
    UpdateNumber = 1;
  }
  if (MapName.empty()) {
    if (ChooseMapHook != nullptr) {
      ChooseMapHook(MapName);
    } else {
      const char letter = static_cast<char>('A' + Random(8));
      MapName = Concat({"MAP-", std::string_view(&letter, 1), ".VT"});
    }
  }
  // The map is raw bytes read through the text reader one at a time: every
  // byte is a coordinate, and past the end of the file each reads as 26.
  TextFile map;
  Assign(map, MapName.View());
  Reset(map);
  for (int i = 0; i < NumPlanets; ++i) {
    MapX[i] = static_cast<uint8_t>(ReadChar(map));
    MapY[i] = static_cast<uint8_t>(ReadChar(map));
  }
  Close(map);
}
