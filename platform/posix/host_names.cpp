/*
 * Turns a name as a DOS program gives it into the path of an existing host file. SplitName's
 * result goes to ExistingPath, which tries the exact spelling and lists the directory only when
 * that is missing. Both lookups return 0 with an empty string when nothing matches, so a caller
 * must test the string as well as the code.
 */
#include "platform/posix/host_names.h"

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/posix/host_calls.h"

namespace {
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

HostName SplitName(std::string_view dosName) {
  std::string name(dosName.substr(0, MaxFileName));
  for (char& c : name)
    if (c == '\\') c = '/';
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool IsMissing(int hostError) { return hostError == ENOENT || hostError == ENOTDIR; }

uint8_t FindOtherSpelling(const HostName& name, std::string& found) {
  found.clear();
  DIR* dir = Sys.opendir(name.DirPath());
  // A directory that is absent or may not be listed yields no other spelling, not an error.
  if (dir == nullptr) return IsMissing(errno) || errno == EACCES ? 0 : DosErrorFromHost(errno, HostOp::Read);
  bool any = false;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells them apart.
    errno = 0;
    dirent* entry = Sys.readdir(dir);
    if (entry == nullptr) break;
    std::string_view entryName = entry->d_name;
    if (!SameIgnoringCase(entryName, name.Base)) continue;
    if (!any || entryName < found) found = std::string(entryName);
    any = true;
  }
  int err = errno;
  Sys.closedir(dir);
  if (err != 0) {
    found.clear();
    return DosErrorFromHost(err, HostOp::Read);
  }
  return 0;
}

uint8_t ExistingPath(const HostName& name, std::string& path, struct stat* st) {
  struct stat ignored;
  if (st == nullptr) st = &ignored;
  path.clear();
  if (Sys.stat(name.Path().c_str(), st) == 0) {
    path = name.Path();
    return 0;
  }
  if (!IsMissing(errno)) return DosErrorFromHost(errno, HostOp::Other);
  std::string other;
  if (uint8_t code = FindOtherSpelling(name, other); code != 0 || other.empty()) return code;
  // The listed entry may be a dangling link or already deleted, which counts as no file.
  if (Sys.stat((name.Dir + other).c_str(), st) != 0)
    return IsMissing(errno) ? 0 : DosErrorFromHost(errno, HostOp::Other);
  path = name.Dir + other;
  return 0;
}
