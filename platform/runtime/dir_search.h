// The DOS directory search: first and next entry matching a name that may
// hold a path and the wildcards "*" and "?", under an attribute mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"
#include "platform/runtime/place.h"

struct SearchRec : DirEntry {
  // The matching entries not yet handed out, last one first.
  std::vector<DirEntry> Pending;
};

// A failed search (bad path, no match) is no error: the search just ends. A
// disk that fails while the directory is read ends the program, as DOS's
// critical error did: it must not pass for a file that is not there.
bool FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec, Place where = Place::current());
bool FindNext(SearchRec& rec);
