// The DOS directory search: first and next entry matching a name that may
// hold a path and the wildcards "*" and "?", under an attribute mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/place.h"

namespace FileAttr {
inline constexpr uint8_t ReadOnly = 1;
inline constexpr uint8_t Hidden = 2;
inline constexpr uint8_t System = 4;
inline constexpr uint8_t VolumeId = 8;
inline constexpr uint8_t Directory = 16;
inline constexpr uint8_t Archive = 32;
inline constexpr uint8_t AnyFile = 63;
}  // namespace FileAttr

struct DirEntry {
  uint8_t Attr = 0;
  int32_t Size = 0;
  std::string Name;
};

struct SearchRec : DirEntry {
  // The matching entries not yet handed out, last one first.
  std::vector<DirEntry> Pending;
};

// A failed search (bad path, no match) is no error: the search just ends. A
// disk that fails while the directory is read ends the program, as DOS's
// critical error did: it must not pass for a file that is not there.
bool FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec, Place where = Place::current());
bool FindNext(SearchRec& rec);

// DOS wildcard matching of one host name against a pattern (no path).
bool WildcardMatch(std::string_view pattern, std::string_view name);
