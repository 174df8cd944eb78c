/*
 * Turns DOS names into host spellings and remembers what was learnt for the rest of the run. Text
 * helpers cut and split a name, while SpellingIn and MayFoldCase ask the disk. Their findings set
 * two flags, never cleared here, that steer later look-ups.
 */
#include "platform/host/linux/host_names.h"

#include <fcntl.h>

#include <cerrno>

#include <vector>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_dir_reader.h"

namespace Host {

namespace {

// A run names a handful of files.
std::vector<NameRecord> Records;

std::string_view Key(std::string_view dosName) { return dosName.substr(0, MaxFileName); }

// Set once a name was found spelled otherwise than the program spells it.
bool OtherSpellingsFound;

// Set once the game directory was seen to keep case.
bool GameDirectoryKeepsCase;

}  // namespace

NameRecord* RecordOf(std::string_view dosName) {
  std::string_view key = Key(dosName);
  for (NameRecord& r : Records)
    if (r.Dos == key) return &r;
  return nullptr;
}

// The reference points into a vector, so adding another name or calling Forget may leave it
// dangling.
NameRecord& RecordFor(std::string_view dosName) {
  if (NameRecord* r = RecordOf(dosName)) return *r;
  return Records.emplace_back(NameRecord{std::string(Key(dosName)), {}, false});
}

// RecordOf matches case exactly, so one file may have several records; ignoring case here drops
// them all.
void Forget(std::string_view dosName) {
  std::string_view key = Key(dosName);
  std::erase_if(Records, [&](const NameRecord& r) { return SameIgnoringCase(r.Dos, key); });
}

DosPath SplitName(std::string_view dosName) {
  DosPath name;
  name.Full.assign(dosName.substr(0, MaxFileName));
  for (std::size_t i = 0; i < name.Full.size(); ++i) {
    if (name.Full[i] == '\\') name.Full[i] = '/';
    // A backslash just replaced counts too: "DATA\A.DAT" becomes "DATA/A.DAT" with BaseStart 5.
    if (name.Full[i] == '/') name.BaseStart = i + 1;
  }
  return name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsMissing(int hostError) { return hostError == ENOENT || hostError == ENOTDIR; }

HostResult SpellingIn(int dir, std::string_view name, std::string& found) {
  found.clear();
  DirReader reader;
  if (HostResult code = OpenDirectory(reader, dir); code != 0) return code;
  std::string_view entryName;
  bool exact = false;
  HostResult code = 0;
  while (NextEntry(reader, entryName, code)) {
    if (exact || !SameIgnoringCase(entryName, name)) continue;
    exact = entryName == name;
    // For "Game.dat", "GAME.DAT" wins over "game.dat" in whichever order they are read, and
    // "Game.dat" itself replaces either.
    if (exact || found.empty() || entryName < found) found.assign(entryName);
  }
  CloseDirectory(reader);
  // After a failed read, an unread entry might have been the better match, so none is reported.
  if (code != 0) found.clear();
  if (!found.empty() && found != name) OtherSpellingsFound = true;
  return code;
}

bool SpellingsDiffer() { return OtherSpellingsFound; }

bool MayFoldCase(int dir, std::string_view name) {
  if (dir == AT_FDCWD && GameDirectoryKeepsCase) return false;
  std::string other(name);
  for (char& c : other) c = OtherCase(c);
  // Without another spelling, the probe would find the name itself and wrongly suggest folding.
  if (other == name) return false;
  struct stat st;
  if (Sys.fstatat(dir, other.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  // Any other error proves nothing, so folding stays possible.
  if (errno != ENOENT) return true;
  // A disk keeps case or folds it for the whole directory.
  if (dir == AT_FDCWD) GameDirectoryKeepsCase = true;
  return false;
}

}  // namespace Host
