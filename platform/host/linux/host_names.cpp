/*
 * Turns a DOS name into the host path of an entry that exists, matching case-insensitively, and
 * keeps a small table of names already resolved. SplitName gives the HostName that ExistingPath
 * works on; ExistingPath tries that spelling as it stands, and FindSpelling reads the directory
 * when the spelling fails or is no longer tried first. The table and the flag for other spellings
 * are process-wide state without a lock. ExistingPath doesn't consult the table: its callers look
 * there and store results themselves.
 */
#include "platform/host/linux/host_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_dir_reader.h"

namespace Host {

namespace {

// Joins a and b, cut to 335 characters plus the NUL: with 300 and 100 characters, all of a and the
// first 35 of b are kept.
void Set(HostPath& path, std::string_view a, std::string_view b = {}) {
  std::size_t n = std::min(a.size() + b.size(), MaxHostPath - 1);
  std::size_t first = std::min(a.size(), n);
  // An empty view may have no data at all: copy only what there is.
  if (first > 0) std::memcpy(path.Text, a.data(), first);
  if (n > first) std::memcpy(path.Text + first, b.data(), n - first);
  path.Text[n] = '\0';
  path.Length = n;
}

// A DosLength of 0 marks a free slot. Dos has no terminating NUL, so it is read only together with
// its length.
struct Resolution {
  char Dos[MaxFileName];
  std::size_t DosLength = 0;
  HostPath Path;
  bool OpenedAsFile = false;
};
// A run opens a handful of names; the oldest resolution makes room.
Resolution Resolutions[8];
// Counts up without end; modulo 8 it names the slot to fill, so the ninth name overwrites the
// first.
std::size_t NextResolution;

std::string_view Key(std::string_view dosName) { return dosName.substr(0, MaxFileName); }

}  // namespace

namespace {
// Compares byte for byte, so two spellings of one name take separate slots. An empty name never
// matches.
Resolution* Find(std::string_view dosName) {
  std::string_view key = Key(dosName);
  for (Resolution& r : Resolutions)
    if (r.DosLength == key.size() && key.size() > 0 && std::string_view(r.Dos, r.DosLength) == key) return &r;
  return nullptr;
}
}  // namespace

// The pointer leads into the table itself: a later Remember may overwrite what it shows.
const HostPath* RememberedPath(std::string_view dosName, bool* asFile) {
  const Resolution* r = Find(dosName);
  if (asFile != nullptr) *asFile = r != nullptr && r->OpenedAsFile;
  return r != nullptr ? &r->Path : nullptr;
}

void RememberOpenedAsFile(std::string_view dosName) {
  if (Resolution* r = Find(dosName)) r->OpenedAsFile = true;
}

void Remember(std::string_view dosName, const HostPath& path) {
  std::string_view key = Key(dosName);
  Resolution& r = Resolutions[NextResolution++ % std::size(Resolutions)];
  key.copy(r.Dos, key.size());
  r.DosLength = key.size();
  r.Path = path;
  r.OpenedAsFile = false;
}

// Clears each matching slot, since several spellings of the name may be held.
void Forget(std::string_view dosName) {
  std::string_view key = Key(dosName);
  for (Resolution& r : Resolutions)
    if (SameIgnoringCase(std::string_view(r.Dos, r.DosLength), key)) r.DosLength = 0;
}

HostPath HostName::Dir() const {
  HostPath dir;
  Set(dir, HasDir() ? Full.View().substr(0, BaseStart) : std::string_view("."));
  return dir;
}

HostPath HostName::WithBase(std::string_view base) const {
  HostPath path;
  Set(path, Full.View().substr(0, BaseStart), base);
  return path;
}

// "A\B.DAT" becomes "A/B.DAT" with BaseStart 2: Dir() gives "A/", slash included, and Base()
// "B.DAT".
HostName SplitName(std::string_view dosName) {
  NoteHostFile({});
  HostName name;
  Set(name.Full, dosName.substr(0, MaxFileName));
  name.BaseStart = 0;
  for (std::size_t i = 0; i < name.Full.Length; ++i) {
    if (name.Full.Text[i] == '\\') name.Full.Text[i] = '/';
    if (name.Full.Text[i] == '/') name.BaseStart = i + 1;
  }
  return name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

bool IsMissing(int hostError) { return hostError == ENOENT || hostError == ENOTDIR; }

HostResult FindSpelling(const HostName& name, HostPath& found) {
  found = HostPath{};
  DirReader dir;
  if (HostResult code = OpenDirectory(dir, name.Dir().c_str()); code != 0) return code;
  std::string_view base = name.Base();
  std::string_view entryName;
  bool exact = false;
  HostResult code = 0;
  while (NextEntry(dir, entryName, code)) {
    // After an exact match the rest is still read, but nothing replaces it. Otherwise the lowest
    // in byte order wins, whatever order the directory lists: "DATA" before "data".
    if (exact || !SameIgnoringCase(entryName, base)) continue;
    exact = entryName == base;
    if (exact || found.empty() || entryName < found.View()) Set(found, entryName);
  }
  CloseDirectory(dir);
  // A listing that broke off may have missed the exact spelling, so a partial result is dropped.
  if (code != 0) found = HostPath{};
  return code;
}

namespace {
// Set once a name was found spelled otherwise than the program spells it:
// the game's files are in another case, and trying the program's own
// spelling first would cost a call for every name.
bool OtherSpellingsFound;
}  // namespace

bool SpellingsDiffer() { return OtherSpellingsFound; }

// A return of 0 with an empty path means that no entry was found; st then holds nothing to rely
// on.
HostResult ExistingPath(const HostName& name, HostPath& path, struct stat* st, bool followLinks) {
  struct stat ignored;
  if (st == nullptr) st = &ignored;
  auto statusOf = [&](const char* entry) { return followLinks ? Sys.stat(entry, st) : Sys.lstat(entry, st); };
  path = HostPath{};
  if (!OtherSpellingsFound) {
    if (statusOf(name.Full.c_str()) == 0) {
      path = name.Full;
      return 0;
    }
    if (!IsMissing(errno)) return DosErrorFromHost(errno, HostOp::Other);
  }
  HostPath spelling;
  if (HostResult code = FindSpelling(name, spelling); code != 0 || spelling.empty()) return code;
  HostPath candidate = name.WithBase(spelling.View());
  if (spelling.View() != name.Base()) {
    OtherSpellingsFound = true;
    NoteHostFile(candidate.View());
  }
  // The entry may be gone since the directory was read, or be a link to nothing: both count as
  // missing, not as errors.
  if (statusOf(candidate.c_str()) != 0) return IsMissing(errno) ? HostResult() : DosErrorFromHost(errno, HostOp::Other);
  path = candidate;
  return 0;
}

}  // namespace Host
