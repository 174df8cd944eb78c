#include "platform/overlay/overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_common.h"
#include "platform/overlay/room.h"

namespace Overlay {

EndRoutine EndHook;

namespace {

// What the overlay holds, set aside in one block: enough for the largest
// game a run converts (its two files of 25,600 bytes while they grow) and
// the overlay's records of it, with room to spare.
constexpr std::size_t RoomSize = 128 * 1024;
Room TheRoom;
std::pmr::memory_resource* PlaceBefore;

const Host::Services* Disk;  // the table behind the overlay: the host's own, in effect
std::pmr::vector<Entry> Names(&TheRoom);

// A handle the overlay gave out: the entry it is open on, and the file on
// the disk behind it, read-only in effect, where there is one.
struct OpenOn {
  std::size_t Entry;
  Host::Handle Real = -1;
};
std::pmr::map<Host::Handle, OpenOn> Handles(&TheRoom);
// Far above any handle of the host's, so that none is taken for another.
Host::Handle NextHandle = 1 << 24;

// The replacement in progress: its new file's entry and the old name.
bool Pending;
std::size_t PendingEntry;
std::pmr::string PendingOld(&TheRoom);

std::pmr::string Key(std::string_view dosName) {
  std::pmr::string key(dosName.substr(0, MaxFileName), &TheRoom);
  for (char& c : key) c = UpCase(c);
  return key;
}

// The entry of a name, or Names.size() when the run has not met it.
std::size_t IndexOf(const std::pmr::string& key) {
  std::size_t i = 0;
  while (i < Names.size() && Names[i].Name != key) ++i;
  return i;
}

std::size_t Meet(std::string_view dosName) {
  std::pmr::string key = Key(dosName);
  if (std::size_t i = IndexOf(key); i < Names.size()) return i;
  Entry entry;
  entry.Name = key;
  Names.push_back(entry);
  return Names.size() - 1;
}

HostResult Missing() { return Failure(DosError::FileNotFound, "no such file"); }

Host::Handle Give(std::size_t entry, Host::Handle real) {
  Host::Handle handle = NextHandle++;
  Handles[handle] = {entry, real};
  return handle;
}

// Made anew, or emptied: its bytes are the overlay's from now on.
void MakeInMemory(Entry& e) {
  e.Known = true;
  e.Memory = true;
  e.DiskEnd = 0;
  e.Writes.clear();
  e.Size = 0;
  e.WriteCount = 0;
  e.ChangedAt.clear();
  e.LastRead.clear();
}

// Gone, as a file deleted, or a replacement's new file once renamed or
// abandoned: no bytes of the overlay's, none of the disk's.
void Drop(Entry& e) {
  MakeInMemory(e);
  e.Deleted = true;
}

// The first sight of the file on the disk, by a search or an open.
void SeenOnDisk(Entry& e) {
  if (e.Existed || e.Known || e.Created) return;
  e.Existed = true;
}

void Failed(Entry& e, const char* call, HostResult code) {
  if (code == 0 || e.FailedCode != 0) return;
  e.FailedCall = call;
  e.FailedCode = code;
}

// The entry's bytes from offset on, up to count and its size, as the run
// sees them: zeros, the disk's bytes below DiskEnd over them, the run's
// writes over those.
HostResult ReadEntry(const OpenOn& on, int64_t offset, char* buffer, std::size_t count, std::size_t& got) {
  const Entry& e = Names[on.Entry];
  got = 0;
  if (offset >= e.Size) return 0;
  std::size_t want = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(count), e.Size - offset));
  int64_t end = offset + static_cast<int64_t>(want);
  std::memset(buffer, 0, want);
  int64_t diskEnd = std::min(end, e.DiskEnd);
  // The disk is asked only for what no single write of the run's covers.
  auto covering = e.Writes.upper_bound(offset);
  bool covered = covering != e.Writes.begin() &&
                 std::prev(covering)->first + static_cast<int64_t>(std::prev(covering)->second.size()) >= diskEnd;
  if (offset < diskEnd && on.Real >= 0 && !covered) {
    std::size_t fromDisk = 0;
    if (HostResult code = Disk->ReadAt(on.Real, offset, buffer, static_cast<std::size_t>(diskEnd - offset), fromDisk);
        code != 0)
      return code;
  }
  for (auto w = covering == e.Writes.begin() ? covering : std::prev(covering); w != e.Writes.end() && w->first < end;
       ++w) {
    int64_t from = std::max(w->first, offset);
    int64_t to = std::min(w->first + static_cast<int64_t>(w->second.size()), end);
    if (from < to)
      std::memcpy(buffer + (from - offset), w->second.data() + (from - w->first), static_cast<std::size_t>(to - from));
  }
  got = want;
  return 0;
}

// Whether a write of these bytes at offset changes what the file holds.
HostResult WriteChanges(const OpenOn& on, int64_t offset, const char* bytes, std::size_t count, bool& changes) {
  const Entry& e = Names[on.Entry];
  int64_t end = offset + static_cast<int64_t>(count);
  changes = end > e.Size;
  if (changes || count == 0) return 0;
  int64_t seenEnd = e.LastReadAt + static_cast<int64_t>(e.LastRead.size());
  if (offset >= e.LastReadAt && end <= seenEnd) {
    changes = std::memcmp(e.LastRead.data() + (offset - e.LastReadAt), bytes, count) != 0;
    return 0;
  }
  std::pmr::string before(count, '\0');
  std::size_t got = 0;
  if (HostResult code = ReadEntry(on, offset, before.data(), count, got); code != 0) return code;
  changes = std::memcmp(before.data(), bytes, count) != 0;
  return 0;
}

HostResult WriteEntry(const OpenOn& on, int64_t offset, const char* bytes, std::size_t count) {
  bool changes = false;
  if (HostResult code = WriteChanges(on, offset, bytes, count, changes); code != 0) return code;
  Entry& e = Names[on.Entry];
  ++e.WriteCount;
  if (changes) e.ChangedAt.push_back(offset);
  if (count == 0) return 0;
  int64_t end = offset + static_cast<int64_t>(count);
  auto first = e.Writes.upper_bound(offset);
  if (first != e.Writes.begin() &&
      std::prev(first)->first + static_cast<int64_t>(std::prev(first)->second.size()) >= offset)
    --first;
  auto last = first;
  while (last != e.Writes.end() && last->first <= end) ++last;
  if (first != last && first->first <= offset && std::next(first) == last) {
    // Within one write or running on from it, as the planet loop's writes
    // do: that one grows in place.
    std::pmr::string& run = first->second;
    std::size_t at = static_cast<std::size_t>(offset - first->first);
    if (run.size() < at + count) run.resize(at + count);
    std::memcpy(run.data() + at, bytes, count);
  } else {
    // The write and every write it overlaps or touches become one: together
    // they cover one span without a gap.
    int64_t from = offset, to = end;
    for (auto w = first; w != last; ++w) {
      from = std::min(from, w->first);
      to = std::max(to, w->first + static_cast<int64_t>(w->second.size()));
    }
    std::pmr::string merged(static_cast<std::size_t>(to - from), '\0');
    for (auto w = first; w != last; ++w)
      std::memcpy(merged.data() + (w->first - from), w->second.data(), w->second.size());
    std::memcpy(merged.data() + (offset - from), bytes, count);
    e.Writes.erase(first, last);
    e.Writes.emplace(from, std::move(merged));
  }
  e.Size = std::max(e.Size, end);
  // What the run last read, as it is after the write.
  int64_t seenEnd = e.LastReadAt + static_cast<int64_t>(e.LastRead.size());
  int64_t a = std::max(offset, e.LastReadAt), b = std::min(end, seenEnd);
  if (a < b) std::memcpy(e.LastRead.data() + (a - e.LastReadAt), bytes + (a - offset), static_cast<std::size_t>(b - a));
  return 0;
}

// A new end: what lies past it is gone, and a file made longer reads zeros
// past its old end.
void TruncateEntry(Entry& e, int64_t size) {
  e.DiskEnd = std::min(e.DiskEnd, size);
  for (auto w = e.Writes.lower_bound(size); w != e.Writes.end();) w = e.Writes.erase(w);
  if (auto w = e.Writes.lower_bound(size); w != e.Writes.begin()) {
    --w;
    if (w->first + static_cast<int64_t>(w->second.size()) > size)
      w->second.resize(static_cast<std::size_t>(size - w->first));
  }
  e.Size = size;
  e.LastRead.clear();
}

// Whether the host would let the file on the disk be written (not missing,
// read-only, a directory, a link it may not follow): asked with a probe,
// which opens it for reading alone, closed at once.
HostResult OpenForWriting(std::string_view dosName) {
  Host::Handle handle = -1;
  HostResult code = Disk->OpenFile(dosName, Host::Access::Probe, handle);
  if (code == 0) static_cast<void>(Disk->CloseFile(handle));
  return code;
}

// The same for a file that may be missing, as one that is made may be.
HostResult WriteRefused(std::string_view dosName) {
  HostResult code = OpenForWriting(dosName);
  return code == DosError::FileNotFound ? HostResult() : code;
}

// Whether the host would refuse a write in place of the file on the disk (one
// of other hard links, in a root run the kernel does not guard): asked with
// a write of no bytes, which changes nothing.
HostResult DiskWouldRefuse(const OpenOn& on) {
  std::size_t none = 0;
  return on.Real >= 0 ? Disk->WriteAt(on.Real, 0, "", 0, none) : HostResult();
}

// --- The services, as the program sees them through the overlay. ---

HostResult OpenFile(std::string_view dosName, Host::Access access, Host::Handle& handle) {
  std::size_t i = Meet(dosName);
  if (Names[i].Deleted) return Missing();
  if (Names[i].Memory) {
    handle = Give(i, -1);
    return 0;
  }
  Host::Handle real = -1;
  int64_t size = 0;
  // The disk's file is only ever read: an open for writing is a probe.
  bool forWriting = access != Host::Access::Read;
  HostResult code = Disk->OpenFile(dosName, forWriting ? Host::Access::Probe : Host::Access::Read, real);
  // The size of the disk's file counts once: the overlay holds it after.
  if (code == 0 && !Names[i].Known) {
    code = Disk->SizeOf(real, size);
    if (code != 0) static_cast<void>(Disk->CloseFile(real));
  }
  Entry& e = Names[i];
  if (code != 0) {
    Failed(e, forWriting ? "open it for writing" : "open it", code);
    return code;
  }
  SeenOnDisk(e);
  if (!e.Known) {
    e.Known = true;
    e.DiskEnd = e.Size = size;
  }
  handle = Give(i, real);
  return 0;
}

// The overlay's bytes lie in memory, where nobody else appends.
HostResult OpenToAppend(std::string_view dosName, Host::Handle& handle) {
  return OpenFile(dosName, Host::Access::Write, handle);
}

HostResult CreateFile(std::string_view dosName, Host::Handle& handle) {
  std::size_t i = Meet(dosName);
  Entry& e = Names[i];
  if (!e.Memory && !e.Deleted) {
    HostResult code = OpenForWriting(dosName);
    if (code == 0) SeenOnDisk(e);
    else if (code != DosError::FileNotFound) {
      Failed(e, "create it", code);
      return code;
    }
  }
  bool there = (e.Memory && !e.Deleted) || (e.Existed && !e.Deleted);
  MakeInMemory(e);
  e.Deleted = false;
  if (!there && !e.Existed) e.Created = true;
  if (there) e.ChangedAt.push_back(0);
  handle = Give(i, -1);
  return 0;
}

HostResult ReadAt(Host::Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->ReadAt(handle, offset, buffer, count, got);
  Entry& e = Names[it->second.Entry];
  e.Read = true;
  HostResult code = ReadEntry(it->second, offset, static_cast<char*>(buffer), count, got);
  if (code != 0) {
    Failed(e, "read it", code);
    return code;
  }
  e.LastReadAt = offset;
  e.LastRead.assign(static_cast<const char*>(buffer), got);
  return 0;
}

HostResult WriteAt(Host::Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  auto it = Handles.find(handle);
  // Nothing the overlay did not open is written either.
  if (it == Handles.end()) return Missing();
  Entry& e = Names[it->second.Entry];
  HostResult code = DiskWouldRefuse(it->second);
  if (code == 0) code = WriteEntry(it->second, offset, static_cast<const char*>(buffer), count);
  if (code != 0) {
    Failed(e, "write it", code);
    return code;
  }
  put = count;
  return 0;
}

HostResult SizeOf(Host::Handle handle, int64_t& size) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->SizeOf(handle, size);
  size = Names[it->second.Entry].Size;
  return 0;
}

HostResult Truncate(Host::Handle handle, int64_t size) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Missing();
  if (HostResult code = DiskWouldRefuse(it->second); code != 0) return code;
  Entry& e = Names[it->second.Entry];
  if (size == e.Size) return 0;
  TruncateEntry(e, size);
  e.ChangedAt.push_back(size);
  return 0;
}

HostResult CloseFile(Host::Handle handle) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->CloseFile(handle);
  Host::Handle real = it->second.Real;
  Handles.erase(it);
  return real >= 0 ? Disk->CloseFile(real) : HostResult();
}

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Host::Handle& handle) {
  // What the host would refuse (a link of another user's, a disk that is
  // not mounted, a directory the run may not write) it refuses here too.
  if (HostResult code = Disk->CheckReplacement(newName, oldName); code != 0) {
    Failed(Names[Meet(oldName)], "create it", code);
    return code;
  }
  std::size_t i = Meet(newName);
  MakeInMemory(Names[i]);
  Names[i].Deleted = false;
  Pending = true;
  PendingEntry = i;
  PendingOld = Key(oldName);
  handle = Give(i, -1);
  return 0;
}

HostResult FinishReplacement(Host::Handle handle) {
  Handles.erase(handle);
  if (!Pending) return Missing();
  Pending = false;
  std::size_t o = Meet(PendingOld);
  // A read-only old file is not replaced, as the host would refuse it.
  if (!Names[o].Memory) {
    if (HostResult code = WriteRefused(PendingOld); code != 0) {
      Drop(Names[PendingEntry]);
      Failed(Names[o], "replace it", code);
      return code;
    }
  }
  Entry& temp = Names[PendingEntry];
  Entry& old = Names[o];
  bool there = (old.Memory && !old.Deleted) || (old.Existed && !old.Deleted);
  std::pmr::map<int64_t, std::pmr::string> writes = std::move(temp.Writes);
  int64_t size = temp.Size;
  Drop(temp);
  MakeInMemory(old);
  old.Writes = std::move(writes);
  old.Size = size;
  old.Deleted = false;
  if (there) old.Replaced = true;
  else old.Created = true;
  return 0;
}

void AbandonReplacement() {
  if (!Pending) return;
  Pending = false;
  Drop(Names[PendingEntry]);
}

HostResult ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  if (HostResult code = Disk->ListMatches(pattern, attrMask, entries); code != 0) {
    if (!HasWildcards(pattern)) Failed(Names[Meet(pattern)], "search for it", code);
    return code;
  }
  bool plain = !HasWildcards(pattern);
  if (plain) {
    Entry& e = Names[Meet(pattern)];
    for (const DirEntry& entry : entries) {
      if (entry.Attr == FileAttr::Directory) continue;
      if (!e.FoundBySearch) {
        e.FoundBySearch = true;
        e.SearchedSize = entry.Size;
      }
      SeenOnDisk(e);
      break;
    }
  }
  // The disk's entries as the overlay has them now, and those it made, in
  // the list the host gave: a run's list of the disk would be as long.
  std::size_t kept = 0;
  for (DirEntry& entry : entries) {
    const Entry* e = Find(plain ? pattern : std::string_view(entry.Name));
    if (e != nullptr && e->Deleted) continue;
    if (e != nullptr && e->Known) entry.Size = e->Size;
    if (&entry != &entries[kept]) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
  for (const Entry& e : Names) {
    if (!e.Memory || e.Deleted) continue;
    // A search yields names without their directory.
    std::string_view base = std::string_view(e.Name).substr(e.Name.find_last_of("\\/") + 1);
    bool matches = plain ? Key(pattern) == e.Name : WildcardMatch(pattern, e.Name);
    bool listed = plain && !entries.empty();
    for (const DirEntry& entry : entries) listed = listed || Key(entry.Name) == base;
    if (matches && !listed && FoundUnderMask(FileAttr::Archive, attrMask))
      entries.push_back({FileAttr::Archive, e.Size, std::string(base)});
  }
  return 0;
}

// The run's console output is kept back; the look has its own to write.
HostResult WriteStandardOutput(const char*, std::size_t) { return 0; }
HostResult CloseStandardOutput() { return 0; }

// What the run writes to standard error (its failure line) is held for the
// look, which writes it where the look ends as the run did.
std::pmr::string HeldError(&TheRoom);
bool ErrorReleased;
void WriteStandardError(std::string_view text) {
  if (ErrorReleased) Disk->WriteStandardError(text);
  else HeldError += text;
}

// Nothing beeps, and the look waits for nothing but the directory's lock.
void Tone(uint16_t, uint16_t) {}
void Sleep(uint16_t) {}

std::string CommandTail(int argc, char** argv, int skip) { return Disk->CommandTail(argc, argv, skip); }
HostResult EnterDirectory(const char* path) { return Disk->EnterDirectory(path); }
HostResult CheckReplacement(std::string_view newName, std::string_view oldName) {
  return Disk->CheckReplacement(newName, oldName);
}

void ExitProcess(uint8_t status) {
  if (EndHook != nullptr) EndHook(status);
  Disk->ExitProcess(status);
}

std::string CurrentDirectoryName() { return Disk->CurrentDirectoryName(); }
std::string WorkingAs() { return Disk->WorkingAs(); }
std::string NotAFileReason(std::string_view dosName) { return Disk->NotAFileReason(dosName); }
HostResult WorkAsDirectoryOwner() { return Disk->WorkAsDirectoryOwner(); }
HostResult LockCurrentDirectory(uint32_t wait, bool& locked) { return Disk->LockCurrentDirectory(wait, locked); }
void GuardStandardStreams() { Disk->GuardStandardStreams(); }
bool StandardErrorIsJournal() { return Disk->StandardErrorIsJournal(); }
DosDateTime LocalClock() { return Disk->LocalClock(); }
std::string ProgramPath(const char* argv0) { return Disk->ProgramPath(argv0); }
void InstallBreakHandlers() { Disk->InstallBreakHandlers(); }
void IgnoreBrokenPipe() { Disk->IgnoreBrokenPipe(); }

const Host::Services Layer = {
#define MORALFIX_OVERLAY_ROW(Result, Name, Params) .Name = Name,
    MORALFIX_HOST_SERVICES(MORALFIX_OVERLAY_ROW)
#undef MORALFIX_OVERLAY_ROW
};

}  // namespace

void SetAsideRoom() {
  static bool setAside;
  if (setAside) return;
  setAside = true;
  TheRoom.Take(new char[RoomSize], RoomSize);
}

void Install() {
  PlaceBefore = std::pmr::set_default_resource(&TheRoom);
  HeldError.clear();
  ErrorReleased = false;
  Names.clear();
  Handles.clear();
  Pending = false;
  Disk = Host::Vfs;
  Host::Vfs = &Layer;
}

void Remove() {
  Host::Vfs = Disk;
  Names.clear();
  Handles.clear();
  Pending = false;
  std::pmr::set_default_resource(PlaceBefore);
}

const std::pmr::vector<Entry>& Entries() { return Names; }

const Entry* Find(std::string_view dosName) {
  std::size_t i = IndexOf(Key(dosName));
  return i < Names.size() ? &Names[i] : nullptr;
}

bool Changed(const Entry& e) { return e.Created || e.Replaced || (e.Deleted && e.Existed) || !e.ChangedAt.empty(); }

const Host::Services& Behind() { return *Disk; }

void ReleaseStandardError(bool writeHeld) {
  if (writeHeld && !HeldError.empty()) Disk->WriteStandardError(HeldError);
  HeldError.clear();
  ErrorReleased = true;
}

}  // namespace Overlay
