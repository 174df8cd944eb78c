#include "platform/dir_search.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/run_time.h"

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
    if (i >= part.size() || Fold(part[i]) != Fold(p)) return false;
    ++i;
  }
  return i == part.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& name, std::string_view& ext) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    name = s;
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

bool Next(SearchRec& rec) {
  if (rec.Pending.empty()) return false;
  static_cast<DirEntry&>(rec) = std::move(rec.Pending.back());
  rec.Pending.pop_back();
  return true;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view patternName, patternExt, entryName, entryExt;
  SplitAtLastDot(pattern, patternName, patternExt);
  SplitAtLastDot(name, entryName, entryExt);
  return PartMatch(patternName, entryName) && PartMatch(patternExt, entryExt);
}

bool FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec, Place where) {
  CheckBreak();
  if (uint8_t code = Host::ListMatches(pattern, attrMask, rec.Pending); code != 0) RunError(code, where);
  // Handed out in byte order of their names, whatever order the host lists
  // them in; taken from the back.
  std::sort(rec.Pending.begin(), rec.Pending.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name > b.Name; });
  return Next(rec);
}

bool FindNext(SearchRec& rec) { return Next(rec); }
