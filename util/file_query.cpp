#include "util/file_query.h"

#include "platform/runtime/dir_search.h"

namespace {
// Every entry counts but a directory with no other attribute bit.
bool Counts(const SearchRec& rec) { return rec.Attr != FileAttr::Directory; }
}  // namespace

bool FileExists(String name) {
  SearchRec rec;
  for (bool found = FindFirst(name.View(), FileAttr::AnyFile, rec); found; found = FindNext(rec))
    if (Counts(rec)) return true;
  return false;
}

int32_t TotalFileSize(String name) {
  if (!FileExists(name)) return 0;
  SearchRec rec;
  uint32_t sum = 0;  // the sum wraps as a 32-bit number
  for (bool found = FindFirst(name.View(), FileAttr::AnyFile, rec); found; found = FindNext(rec))
    if (Counts(rec)) sum += static_cast<uint32_t>(rec.Size);
  return static_cast<int32_t>(sum);
}
