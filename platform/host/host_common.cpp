/*
 * Settles by plain comparison, without calling the host, how names match DOS patterns, which code
 * and reason a refusal or a missing file gets, and which entries a search mask lets through.
 * Callers pass in what they know as flags and attribute bytes, and each refusal here is made
 * through Failure.
 */
#include "platform/host/host_common.h"

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"

volatile std::sig_atomic_t BreakFlag;

namespace Host {

std::string_view NewFileModeSources[2];

}  // namespace Host

HostResult Failure(uint8_t code, std::string_view reason) { return HostResult(code, reason); }

namespace {

// One part (name or extension): "*" matches the rest, "?" one character or
// the end, every other character itself regardless of case.
bool PartMatch(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (i < part.size()) ++i;
      continue;
    }
    if (i >= part.size() || UpCase(part[i]) != UpCase(p)) return false;
    ++i;
  }
  // Characters left over fail the match: "AB" does not take "ABC".
  return i == part.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& name, std::string_view& ext) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    name = s;
    // An empty extension still matches "*", so "*.*" finds "README" as well.
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view patternName, patternExt, entryName, entryExt;
  SplitAtLastDot(pattern, patternName, patternExt);
  SplitAtLastDot(name, entryName, entryExt);
  return PartMatch(patternName, entryName) && PartMatch(patternExt, entryExt);
}

HostResult RefuseForWriting(bool directory, bool readOnly) {
  if (!directory && !readOnly) return 0;
  return Failure(DosError::AccessDenied, directory ? "it is a directory" : "the file is read-only");
}

HostResult MissingFileCode(bool hasDirectoryPart, bool directoryPresent) {
  if (hasDirectoryPart && !directoryPresent) return Failure(DosError::PathNotFound, "no such directory");
  return Failure(DosError::FileNotFound, "no such file");
}

std::string WaitText(uint32_t milliseconds) {
  // Only whole seconds are shortened: 1500 stays "1500 ms", and 0 gives "0 s".
  if (milliseconds % 1000 == 0) return std::to_string(milliseconds / 1000) + " s";
  return std::to_string(milliseconds) + " ms";
}

bool FoundUnderMask(uint8_t attr, uint8_t attrMask) {
  constexpr uint8_t OnlyWhenAsked = FileAttr::Hidden | FileAttr::System | FileAttr::Directory;
  // What remains are the bits that need asking for and were not: a hidden file (2) under mask 16
  // leaves 2 and is passed over.
  return (attr & OnlyWhenAsked & ~attrMask) == 0;
}
