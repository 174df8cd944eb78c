// DOS names on a Linux directory: "\" as a separator, the first 79
// characters, case-insensitive look-up, and the read-only attribute. Names are built in fixed buffers:
// the planet loop opens files two hundred times and should cost its system
// calls, not allocations.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host_common.h"

namespace Host {

// The DOS read-only attribute is the owner's write bit, and holds for root
// too.
inline bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
// 5 for a directory or a read-only file that is to be written, else 0.
inline HostResult WriteRefusal(const struct stat& st) { return RefuseForWriting(S_ISDIR(st.st_mode), IsReadOnly(st)); }

// Room for a DOS name's directory part and any host entry name.
inline constexpr std::size_t MaxHostPath = 80 + 256;

struct HostPath {
  // Only the text up to Length and its terminating NUL are ever set.
  char Text[MaxHostPath];
  std::size_t Length = 0;
  HostPath() { Text[0] = '\0'; }
  const char* c_str() const { return Text; }
  bool empty() const { return Length == 0; }
  std::string_view View() const { return {Text, Length}; }
};

struct HostName {
  HostPath Full;          // the name as the program spells it, "\" made "/"
  std::size_t BaseStart;  // where the part after the last "/" begins
  std::string_view Base() const { return Full.View().substr(BaseStart); }
  bool HasDir() const { return BaseStart > 0; }
  // The directory part ("." for the current one) in a buffer of its own.
  HostPath Dir() const;
  // The directory part joined with another entry name.
  HostPath WithBase(std::string_view base) const;
};

HostName SplitName(std::string_view dosName);
bool SameIgnoringCase(std::string_view a, std::string_view b);
// The directory of a host path: "." for a bare name, "/" for one at the root.
std::string DirectoryOf(const std::string& path);

// Errors that mean "no such entry" to DOS rather than a failed disk.
bool IsMissing(int hostError);

// A name's resolution holds for the run: the host path that a DOS name (as
// the program gives it) was opened under, so that later opens go straight
// to it. The opener forgets it when that path no longer opens, and the
// program's own creates, deletes and renames forget every name of that
// spelling in any case. Directory searches read the directory each time,
// never going by it; the file a search finds is remembered for the opens
// that follow.
// asFile tells whether the path was opened as a file since it was found.
const HostPath* RememberedPath(std::string_view dosName, bool* asFile = nullptr);
void Remember(std::string_view dosName, const HostPath& path);
void RememberOpenedAsFile(std::string_view dosName);
void Forget(std::string_view dosName);

// The host path of an existing entry: the exact spelling, else the first
// other spelling in byte order; empty when there is none. The directory is
// read anew each time. The status is that of the file a link leads to (a
// link to nothing is no entry), or with followLinks false that of the entry
// itself. Returns 0 or a DOS code.
HostResult ExistingPath(const HostName& name, HostPath& path, struct stat* st = nullptr, bool followLinks = true);
// True once a name was found spelled otherwise than the program spells it:
// look-ups then read the directory first, which finds the exact spelling
// too, instead of trying it first.
bool SpellingsDiffer();

// The name's spelling in its directory: the exact one when it is there,
// else the first other one in byte order; empty when there is none.
HostResult FindSpelling(const HostName& name, HostPath& found);

}  // namespace Host
