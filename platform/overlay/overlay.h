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
#include <memory_resource>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace Overlay {

// One name of the game directory as the run met it, under the name the
// program gave it (upper case: DOS names are).
struct Entry {
  std::pmr::string Name;
  // What the run's calls on the name found, for the look's lines.
  bool FoundBySearch = false;
  int64_t SearchedSize = 0;  // the size the first search that found it gave
  bool Read = false;         // read through a handle the run opened on it
  bool Existed = false;      // there before the run, as far as the run saw
  bool Created = false;      // made by the run where there was none
  bool Replaced = false;     // the finished new file of a replacement took its place
  bool Deleted = false;      // gone: deleted, or a replacement's new file once renamed or abandoned
  // The first call on the name that failed ("open it for writing",
  // "create it", ...), and its code.
  std::pmr::string FailedCall;
  uint8_t FailedCode = 0;

  // The file's bytes as the run sees them: those it wrote (Writes, runs of
  // bytes by offset, none overlapping or touching another), over the disk's
  // bytes below DiskEnd, over zeros, up to Size. A file the run made or
  // emptied (Memory) has no disk's bytes under it.
  bool Known = false;  // its bytes are the overlay's to tell: opened or made
  bool Memory = false;
  int64_t DiskEnd = 0;
  std::pmr::map<int64_t, std::pmr::string> Writes;
  int64_t Size = 0;
  // Its writes since it was last made or replaced, and the offsets of those
  // that changed its bytes (or its size), in order.
  std::size_t WriteCount = 0;
  std::pmr::vector<int64_t> ChangedAt;
  // The bytes of the run's last read on it, so that a write over what was
  // just read is compared without reading the disk again.
  int64_t LastReadAt = 0;
  std::pmr::string LastRead;
};

// Sets aside the room that what the overlay holds lies in (room.h). Every
// run does, look or not, at the same point before its start-up: a look's
// heap is then its run's, so that the look works wherever its run works and
// runs out of memory where its run does.
void SetAsideRoom();

// Puts the overlay in front of the table the program calls through, with
// nothing held yet, and makes its room the place of every allocation made
// through a polymorphic allocator (std::pmr) from then on. No tone sounds
// from then on, the run's console output is kept back, and what it writes
// to standard error is held.
void Install();
// Puts the table and the place of allocations back as they were,
// forgetting what the overlay held (for tests).
void Remove();

// The names the run met, in the order it first met them.
const std::pmr::vector<Entry>& Entries();
// The entry of a name, or none.
const Entry* Find(std::string_view dosName);
// Whether the run changed the name's bytes, or made or replaced it.
bool Changed(const Entry& entry);

// The table that stands behind the overlay: the host's own, for the look's
// report and its questions.
const Host::Services& Behind();

// Writes the run's failure line as it was held (or drops it, where the look
// ends otherwise than the run), and lets every later line through.
void ReleaseStandardError(bool writeHeld);

// Called instead of the end of the process, with the status the run ended
// with; it reports, and ends the process itself.
using EndRoutine = void (*)(uint8_t status);
extern EndRoutine EndHook;

}  // namespace Overlay
