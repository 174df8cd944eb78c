#include "platform/overlay/overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_common.h"

namespace Overlay {

EndRoutine EndHook;

namespace {

const Host::Services* Disk;  // the table behind the overlay: the host's own, in effect
std::vector<Entry> Names;

// A handle the overlay gave out: the entry it is open on, and the file on
// the disk behind it, read-only in effect, where there is one.
struct OpenOn {
  std::size_t Entry;
  Host::Handle Real = -1;
};
std::map<Host::Handle, OpenOn> Handles;
// Far above any handle of the host's, so that none is taken for another.
Host::Handle NextHandle = 1 << 24;

// The replacement in progress: its new file's entry and the old name.
bool Pending;
std::size_t PendingEntry;
std::string PendingOld;

std::string Key(std::string_view dosName) {
  std::string key(dosName.substr(0, MaxFileName));
  for (char& c : key) c = UpCase(c);
  return key;
}

// The entry of a name, or Names.size() when the run has not met it.
std::size_t IndexOf(const std::string& key) {
  std::size_t i = 0;
  while (i < Names.size() && Names[i].Name != key) ++i;
  return i;
}

std::size_t Meet(std::string_view dosName) {
  std::string key = Key(dosName);
  if (std::size_t i = IndexOf(key); i < Names.size()) return i;
  Entry entry;
  entry.Name = key;
  Names.push_back(entry);
  return Names.size() - 1;
}

uint8_t Missing() {
  Host::NoteReason("no such file");
  return DosError::FileNotFound;
}

Host::Handle Give(std::size_t entry, Host::Handle real) {
  Host::Handle handle = NextHandle++;
  Handles[handle] = {entry, real};
  return handle;
}

// Made anew, or emptied: its bytes are the overlay's from now on.
void MakeInMemory(Entry& e) {
  e.Memory = true;
  e.Bytes.clear();
  e.Writes.clear();
  e.Size = 0;
  e.WriteCount = 0;
  e.ChangedAt.clear();
}

// Gone, as a replacement's new file is once renamed or abandoned: no bytes
// of the overlay's, none of the disk's.
void Drop(Entry& e) {
  MakeInMemory(e);
  e.Memory = false;
}

// The entry's bytes as the run sees them: the disk's under the overlay's
// writes, or the overlay's own.
uint8_t ReadEntry(const OpenOn& on, int64_t offset, char* buffer, std::size_t count, std::size_t& got) {
  const Entry& e = Names[on.Entry];
  got = 0;
  if (offset >= e.Size) return 0;
  std::size_t want = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(count), e.Size - offset));
  if (e.Memory) {
    std::memcpy(buffer, e.Bytes.data() + offset, want);
    got = want;
    return 0;
  }
  std::size_t fromDisk = 0;
  if (uint8_t code = Disk->ReadAt(on.Real, offset, buffer, want, fromDisk); code != 0) return code;
  // Past the end of the disk's file, a write further on leaves zeros between.
  std::memset(buffer + fromDisk, 0, want - fromDisk);
  for (const auto& [at, bytes] : e.Writes) {
    int64_t from = std::max(at, offset);
    int64_t to = std::min(at + static_cast<int64_t>(bytes.size()), offset + static_cast<int64_t>(want));
    if (from < to)
      std::memcpy(buffer + (from - offset), bytes.data() + (from - at), static_cast<std::size_t>(to - from));
  }
  got = want;
  return 0;
}

uint8_t WriteEntry(const OpenOn& on, int64_t offset, const char* bytes, std::size_t count) {
  Entry& e = Names[on.Entry];
  int64_t end = offset + static_cast<int64_t>(count);
  std::string before(count, '\0');
  std::size_t got = 0;
  if (uint8_t code = ReadEntry(on, offset, before.data(), count, got); code != 0) return code;
  ++e.WriteCount;
  if (got != count || std::memcmp(before.data(), bytes, count) != 0) e.ChangedAt.push_back(offset);
  if (e.Memory) {
    if (static_cast<int64_t>(e.Bytes.size()) < end) e.Bytes.resize(static_cast<std::size_t>(end), '\0');
    std::memcpy(e.Bytes.data() + offset, bytes, count);
  } else {
    // One write over the disk's file, merged with those it overlaps.
    int64_t from = offset, to = end;
    for (const auto& [at, old] : e.Writes)
      if (at <= to && at + static_cast<int64_t>(old.size()) >= from) {
        from = std::min(from, at);
        to = std::max(to, at + static_cast<int64_t>(old.size()));
      }
    std::string merged(static_cast<std::size_t>(to - from), '\0');
    e.Size = std::max(e.Size, to);
    if (uint8_t code = ReadEntry(on, from, merged.data(), merged.size(), got); code != 0) return code;
    std::memcpy(merged.data() + (offset - from), bytes, count);
    for (auto it = e.Writes.begin(); it != e.Writes.end();)
      it = it->first >= from && it->first < to ? e.Writes.erase(it) : std::next(it);
    e.Writes[from] = std::move(merged);
  }
  e.Size = std::max(e.Size, end);
  return 0;
}

// The first sight of a file on the disk.
void SeenOnDisk(Entry& e, int64_t size) {
  if (e.Existed || e.Memory || e.Created) return;
  e.Existed = true;
  e.SizeBefore = size;
  if (e.Writes.empty()) e.Size = size;
}

// Whether the host would let the file on the disk be written (not missing,
// read-only, a directory, a link it may not follow): asked with a real open
// for writing, which changes nothing, closed at once.
uint8_t OpenForWriting(std::string_view dosName) {
  Host::Handle handle = -1;
  uint8_t code = Disk->OpenFile(dosName, true, handle);
  if (code == 0) Disk->CloseFile(handle);
  return code;
}

// The same for a file that may be missing, as one that is made may be.
uint8_t WriteRefused(std::string_view dosName) {
  uint8_t code = OpenForWriting(dosName);
  return code == DosError::FileNotFound ? 0 : code;
}

// Whether the host would refuse a write in place of the file on the disk (one
// of other hard links, in a root run the kernel does not guard): asked with
// a write of no bytes, which changes nothing.
uint8_t DiskWouldRefuse(const OpenOn& on) {
  std::size_t none = 0;
  return on.Real >= 0 ? Disk->WriteAt(on.Real, 0, "", 0, none) : 0;
}

// --- The services, as the program sees them through the overlay. ---

uint8_t OpenFile(std::string_view dosName, bool forWriting, Host::Handle& handle) {
  std::size_t i = Meet(dosName);
  Entry& e = Names[i];
  if (e.Deleted || (e.Created && !e.Memory)) return Missing();
  if (e.Memory) {
    handle = Give(i, -1);
    return 0;
  }
  Host::Handle real = -1;
  if (uint8_t code = Disk->OpenFile(dosName, forWriting, real); code != 0) return code;
  int64_t size = 0;
  if (uint8_t code = Disk->SizeOf(real, size); code != 0) {
    Disk->CloseFile(real);
    return code;
  }
  Names[i].Opened = true;
  SeenOnDisk(Names[i], size);
  handle = Give(i, real);
  return 0;
}

// The overlay's bytes lie in memory, where nobody else appends.
uint8_t OpenToAppend(std::string_view dosName, Host::Handle& handle) { return OpenFile(dosName, true, handle); }

uint8_t CreateFile(std::string_view dosName, Host::Handle& handle) {
  std::size_t i = Meet(dosName);
  if (!Names[i].Memory && !Names[i].Deleted) {
    if (uint8_t code = WriteRefused(dosName); code != 0) return code;
  }
  Entry& e = Names[i];
  bool there = e.Memory || (e.Existed && !e.Deleted);
  MakeInMemory(e);
  e.Deleted = false;
  if (!there && !e.Existed) e.Created = true;
  if (there) e.ChangedAt.push_back(0);
  handle = Give(i, -1);
  return 0;
}

uint8_t ReadAt(Host::Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->ReadAt(handle, offset, buffer, count, got);
  return ReadEntry(it->second, offset, static_cast<char*>(buffer), count, got);
}

uint8_t WriteAt(Host::Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  auto it = Handles.find(handle);
  // Nothing the overlay did not open is written either.
  if (it == Handles.end()) return Missing();
  if (uint8_t code = DiskWouldRefuse(it->second); code != 0) return code;
  if (uint8_t code = WriteEntry(it->second, offset, static_cast<const char*>(buffer), count); code != 0) return code;
  put = count;
  return 0;
}

uint8_t SizeOf(Host::Handle handle, int64_t& size) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->SizeOf(handle, size);
  size = Names[it->second.Entry].Size;
  return 0;
}

uint8_t Truncate(Host::Handle handle, int64_t size) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Missing();
  if (uint8_t code = DiskWouldRefuse(it->second); code != 0) return code;
  Entry& e = Names[it->second.Entry];
  if (size == e.Size) return 0;
  if (size < e.Size) {
    // What lies past the new end is gone: a write from the end on.
    if (e.Memory) e.Bytes.resize(static_cast<std::size_t>(size));
    for (auto w = e.Writes.begin(); w != e.Writes.end();) w = w->first >= size ? e.Writes.erase(w) : std::next(w);
  }
  e.Size = size;
  e.ChangedAt.push_back(size);
  return 0;
}

uint8_t Sync(Host::Handle) { return 0; }

uint8_t CloseFile(Host::Handle handle) {
  auto it = Handles.find(handle);
  if (it == Handles.end()) return Disk->CloseFile(handle);
  Host::Handle real = it->second.Real;
  Handles.erase(it);
  return real >= 0 ? Disk->CloseFile(real) : 0;
}

uint8_t DeleteFile(std::string_view dosName) {
  std::size_t i = Meet(dosName);
  if (Names[i].Deleted) return Missing();
  // The disk says whether the file is there, and whether it may go.
  if (!Names[i].Memory) {
    if (uint8_t code = OpenForWriting(dosName); code != 0) return code;
  }
  Drop(Names[i]);
  Names[i].Deleted = true;
  return 0;
}

uint8_t CreateReplacement(std::string_view newName, std::string_view oldName, Host::Handle& handle) {
  // What the host would refuse (a link of another user's, a disk that is
  // not mounted, a directory the run may not write) it refuses here too.
  if (uint8_t code = Disk->CheckReplacement(newName, oldName); code != 0) return code;
  std::size_t i = Meet(newName);
  MakeInMemory(Names[i]);
  Names[i].Deleted = false;
  Pending = true;
  PendingEntry = i;
  PendingOld = Key(oldName);
  handle = Give(i, -1);
  return 0;
}

uint8_t FinishReplacement(Host::Handle handle) {
  Handles.erase(handle);
  if (!Pending) return Missing();
  Pending = false;
  std::size_t o = Meet(PendingOld);
  // A read-only old file is not replaced, as the host would refuse it.
  if (!Names[o].Memory) {
    if (uint8_t code = WriteRefused(PendingOld); code != 0) return code;
  }
  Entry& temp = Names[PendingEntry];
  Entry& old = Names[o];
  bool there = old.Memory || (old.Existed && !old.Deleted);
  std::string bytes = std::move(temp.Bytes);
  Drop(temp);
  MakeInMemory(old);
  old.Bytes = std::move(bytes);
  old.Size = static_cast<int64_t>(old.Bytes.size());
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

uint8_t ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  if (uint8_t code = Disk->ListMatches(pattern, attrMask, entries); code != 0) return code;
  bool plain = !HasWildcards(pattern);
  if (plain) {
    std::size_t i = Meet(pattern);
    Names[i].Searched = true;
    if (!entries.empty()) SeenOnDisk(Names[i], static_cast<uint32_t>(entries.front().Size));
  }
  // The disk's entries as the overlay has them now, and those it made.
  std::vector<DirEntry> seen;
  for (DirEntry& entry : entries) {
    const Entry* e = Find(plain ? pattern : std::string_view(entry.Name));
    if (e != nullptr && (e->Deleted || (!e->Memory && e->Created))) continue;
    if (e != nullptr && (e->Memory || !e->Writes.empty())) entry.Size = static_cast<int32_t>(e->Size);
    seen.push_back(entry);
  }
  for (const Entry& e : Names) {
    if (!e.Memory || e.Existed || e.Replaced) continue;
    bool matches = plain ? Key(pattern) == e.Name : WildcardMatch(pattern, e.Name);
    bool listed = false;
    for (const DirEntry& entry : seen) listed = listed || Key(entry.Name) == e.Name;
    if (matches && !listed && FoundUnderMask(FileAttr::Archive, attrMask))
      seen.push_back({FileAttr::Archive, static_cast<int32_t>(e.Size), e.Name});
  }
  entries = std::move(seen);
  return 0;
}

// The run's console output is kept back; the look has its own to write.
uint8_t WriteStandardOutput(const char*, std::size_t) { return 0; }
uint8_t CloseStandardOutput() { return 0; }

// The run's failure line goes out as the run's would; its run-time error
// line, which names a place in the program, does not.
void WriteStandardError(std::string_view text) {
  if (text.rfind("Runtime error ", 0) == 0) return;
  Disk->WriteStandardError(text);
}

// Nothing beeps, and the look waits for nothing but the directory's lock.
void Tone(uint16_t, uint16_t) {}
void Sleep(uint16_t) {}

std::string CommandTail(int, char**, int) { return {}; }
uint8_t EnterDirectory(const char* path) { return Disk->EnterDirectory(path); }
uint8_t CheckReplacement(std::string_view newName, std::string_view oldName) {
  return Disk->CheckReplacement(newName, oldName);
}

void ExitProcess(uint8_t status) {
  if (EndHook != nullptr) EndHook(status);
  Disk->ExitProcess(status);
}

std::string CurrentDirectoryName() { return Disk->CurrentDirectoryName(); }
std::string WorkingAs() { return Disk->WorkingAs(); }
std::string NotAFileReason(std::string_view dosName) { return Disk->NotAFileReason(dosName); }
uint8_t WorkAsDirectoryOwner() { return Disk->WorkAsDirectoryOwner(); }
uint8_t LockCurrentDirectory(uint32_t wait, bool& locked) { return Disk->LockCurrentDirectory(wait, locked); }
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

void Install() {
  Disk = Host::Vfs;
  Host::Vfs = &Layer;
}

const std::vector<Entry>& Entries() { return Names; }

const Entry* Find(std::string_view dosName) {
  std::size_t i = IndexOf(Key(dosName));
  return i < Names.size() ? &Names[i] : nullptr;
}

bool Changed(const Entry& e) { return e.Created || e.Replaced || e.Deleted || !e.ChangedAt.empty(); }

const Host::Services& Behind() { return *Disk; }

}  // namespace Overlay
