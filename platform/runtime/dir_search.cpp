#include "platform/runtime/dir_search.h"

#include <algorithm>
#include <string>

#include "platform/runtime/console.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

namespace {

bool Next(SearchRec& rec) {
  if (rec.Pending.empty()) return false;
  static_cast<DirEntry&>(rec) = std::move(rec.Pending.back());
  rec.Pending.pop_back();
  return true;
}

}  // namespace

bool FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec, Place where) {
  CheckBreak();
  if (HostResult code = Host::Vfs->ListMatches(pattern, attrMask, rec.Pending); code != 0) {
    SayWhatFailed("search the directory for " + std::string(pattern), code.FullReason());
    RunError(code, where);
  }
  // Handed out in byte order of their names, whatever order the host lists
  // them in; taken from the back.
  std::sort(rec.Pending.begin(), rec.Pending.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name > b.Name; });
  return Next(rec);
}

bool FindNext(SearchRec& rec) { return Next(rec); }
