/*
 * Both functions walk the directory search through one filter, so a name that FileExists rejects
 * has a total of 0.
 */
#include "util/file_query.h"

#include "platform/runtime/dir_search.h"

namespace {
// Every entry counts but a directory with no other attribute bit.
bool Counts(const SearchRec& rec) { return rec.Attr != FileAttr::Directory; }
}  // namespace

bool FileExists(String name) {
  SearchRec rec;
  // A plain directory does not end the search, as a later entry may count.
  for (bool found = FindFirst(name.View(), FileAttr::AnyFile, rec); found; found = FindNext(rec))
    if (Counts(rec)) return true;
  return false;
}

int64_t TotalFileSize(String name) {
  if (!FileExists(name)) return 0;
  SearchRec rec;
  // Unsigned, so that adding cannot overflow a signed type.
  uint64_t sum = 0;
  for (bool found = FindFirst(name.View(), FileAttr::AnyFile, rec); found; found = FindNext(rec))
    if (Counts(rec)) sum += static_cast<uint64_t>(rec.Size);
  return static_cast<int64_t>(sum);
}
