// A look that changes nothing: a layer in front of the host's services that
// keeps every change the program makes to the game directory in memory, as
// an overlay of the directory. The program runs as it always does; what it
// creates, writes, replaces or deletes lands in the overlay, and what it
// reads back comes from the overlay where it changed something, from the
// disk where it did not. Opens of existing files stay real (an open changes
// nothing, and the host's own refusal of an open for writing is the run's),
// but nothing is ever written through them. Console output is kept back,
// and the end of the process is handed to the look, which reports from what
// the overlay holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace Overlay {

// One name of the game directory as the run met it, under the name the
// program gave it (upper case: DOS names are).
struct Entry {
  std::string Name;
  bool Searched = false;  // a directory search asked for it
  bool Opened = false;    // opened as an existing file
  bool Existed = false;   // there before the run, as far as the run saw
  int64_t SizeBefore = 0;
  bool Created = false;   // made by the run where there was none
  bool Replaced = false;  // the finished new file of a replacement took its place
  bool Deleted = false;
  // The bytes the run gave it where it made or replaced it (Memory), or its
  // writes over the file on the disk, by offset.
  bool Memory = false;
  std::string Bytes;
  std::map<int64_t, std::string> Writes;
  int64_t Size = 0;  // as the run sees it now
  // Its writes since it was last made or replaced, and the offsets of those
  // that changed its bytes, in order.
  std::size_t WriteCount = 0;
  std::vector<int64_t> ChangedAt;
};

// Puts the overlay in front of the table the program calls through. The
// command tail is empty from then on (a look is that of a run without door
// switches), no tone sounds, and the run's console output and run-time
// error line are kept back; its failure line goes out as it is.
void Install();

// The names the run met, in the order it first met them.
const std::vector<Entry>& Entries();
// The entry of a name, or none.
const Entry* Find(std::string_view dosName);
// Whether the run changed the name's bytes, or made or replaced it.
bool Changed(const Entry& entry);

// The table that stands behind the overlay: the host's own, for the look's
// report and its questions.
const Host::Services& Behind();

// Called instead of the end of the process, with the status the run ended
// with; it reports, and ends the process itself.
using EndRoutine = void (*)(uint8_t status);
extern EndRoutine EndHook;

}  // namespace Overlay
