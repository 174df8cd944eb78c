// DOS names on a Linux directory: "\" as a separator, the first 79
// characters, every component found regardless of case, the read-only
// attribute, and the run's one record per name.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/ascii.h"
#include "platform/host/host_common.h"

namespace Host {

// The DOS read-only attribute is the owner's write bit, and holds for root
// too.
inline bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
// 5 for a directory or a read-only file that is to be written, else 0.
inline HostResult WriteRefusal(const struct stat& st) { return RefuseForWriting(S_ISDIR(st.st_mode), IsReadOnly(st)); }

// A DOS name as a host path: cut at its 79th character, "\" made "/".
struct DosPath {
  std::string Full;
  std::size_t BaseStart = 0;  // where the part after the last "/" begins
  std::string_view Base() const { return std::string_view(Full).substr(BaseStart); }
  bool HasDir() const { return BaseStart > 0; }
};
DosPath SplitName(std::string_view dosName);
// Errors that mean "no such entry" to DOS rather than a failed disk.
bool IsMissing(int hostError);
// The directory of a host path: "." for a bare name, "/" for one at the root.
std::string DirectoryOf(const std::string& path);

// A name's spelling in a directory (a handle, or AT_FDCWD), as the directory
// holds it: the exact one when it is there, else the first other one in
// byte order; empty when there is none. The directory is read anew each
// time. Once a name was found spelled otherwise, the game's files are in
// another case: look-ups then read the directory first (SpellingsDiffer),
// which finds the exact spelling too, instead of trying it first.
HostResult SpellingIn(int dir, std::string_view name, std::string& found);
bool SpellingsDiffer();

// Whether a name found as spelled may be held in the directory in another
// spelling: the name in another case is found too, as on a disk that folds
// case (or where the directory holds both). Asked of the game directory
// once: a miss there says its disk keeps case, for the rest of the run.
bool MayFoldCase(int dir, std::string_view name);

// The run's one record of a DOS name in the game directory, as the program
// gives it: the host entry it was found under, and whether that entry was
// opened as a plain file (no link, no directory part), so that later opens
// go straight to it. The program's own creates and renames forget every
// name of that spelling; an open that no longer finds the entry as a file
// walks the name again.
struct NameRecord {
  std::string Dos;
  std::string Host;
  bool OpenedAsFile = false;
};
NameRecord* RecordOf(std::string_view dosName);
NameRecord& RecordFor(std::string_view dosName);
void Forget(std::string_view dosName);

}  // namespace Host
