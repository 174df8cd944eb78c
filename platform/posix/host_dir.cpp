// The DOS directory search over a POSIX directory.
#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/posix/host_calls.h"

namespace {

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The DOS attribute byte of a host entry; false for what is neither a file
// nor a directory to DOS (a dangling link, for one).
bool EntryOf(const std::string& path, std::string_view name, uint8_t attrMask, DirEntry& entry) {
  struct stat st;
  if (Sys.stat(path.c_str(), &st) != 0) return false;
  bool directory = S_ISDIR(st.st_mode);
  if (directory && (attrMask & FileAttr::Directory) == 0) return false;
  entry.Attr = directory ? FileAttr::Directory : FileAttr::Archive;
  if ((st.st_mode & S_IWUSR) == 0) entry.Attr |= FileAttr::ReadOnly;
  entry.Size = static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
  entry.Name = std::string(name);
  return true;
}


}  // namespace

namespace Host {

void ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  entries.clear();
  std::string name(pattern.substr(0, MaxFileName));
  for (char& c : name)
    if (c == '\\') c = '/';
  std::size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return;

  DirEntry entry;
  // A plain name: the file as the program spells it wins, with no listing.
  if (!HasWildcards(base) && EntryOf(dir + base, base, attrMask, entry)) {
    entries.push_back(entry);
    return;
  }
  DIR* d = Sys.opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = Sys.readdir(d)) {
    std::string_view entryName = e->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (!WildcardMatch(base, entryName)) continue;
    if (EntryOf(dir + std::string(entryName), entryName, attrMask, entry)) entries.push_back(entry);
  }
  Sys.closedir(d);
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  // A plain name stands for one file: the first spelling in byte order, the
  // one that opening the name would open.
  if (!HasWildcards(base) && entries.size() > 1) entries.resize(1);
}

}  // namespace Host
