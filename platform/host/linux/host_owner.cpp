// A run as root in a game directory of another user's works as that user,
// as logrotate's su does: the user's ids from the directory's owner, the
// directory's group, and the user's other groups from /etc/passwd and
// /etc/group. The files are read here, not through the C library's user
// database, which a static program cannot load.
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_owner.h"

namespace Host {

namespace {

// A whole small file, or nothing when it cannot be read.
std::string ReadWhole(const char* path) {
  std::string text;
  int fd = Sys.open(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return text;
  char buffer[4096];
  for (off_t at = 0;;) {
    ssize_t n = Sys.pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  Sys.close(fd);
  return text;
}

// The colon-separated fields of each line, for the visitor.
template <typename Visit>
void ForEachEntry(const std::string& text, Visit&& visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
      std::size_t colon = line.find(':', at);
      fields.push_back(line.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
      if (colon == std::string_view::npos) break;
      at = colon + 1;
    }
    visit(fields);
    start = end + 1;
  }
}

unsigned long Number(std::string_view field) { return std::strtoul(std::string(field).c_str(), nullptr, 10); }

// The first entry of /etc/passwd with the user's number.
template <typename Visit>
void ForUserEntry(uid_t user, Visit&& visit) {
  bool found = false;
  ForEachEntry(ReadWhole("/etc/passwd"), [&](const std::vector<std::string_view>& f) {
    if (!found && f.size() >= 4 && !f[2].empty() && Number(f[2]) == user) {
      found = true;
      visit(f);
    }
  });
}

// Set by the switch of user; until then the run is who started it.
bool Switched;
uid_t SwitchedTo;
std::string SwitchedName;

// The directory's group first, then the user's own group and every group
// that names the user as a member; the user's name on the way.
std::vector<gid_t> GroupsOf(uid_t user, gid_t directoryGroup, std::string& name) {
  std::vector<gid_t> groups{directoryGroup};
  auto add = [&](gid_t g) {
    for (gid_t known : groups)
      if (known == g) return;
    groups.push_back(g);
  };
  name.clear();
  ForUserEntry(user, [&](const std::vector<std::string_view>& f) {
    name = f[0];
    add(static_cast<gid_t>(Number(f[3])));
  });
  if (name.empty()) return groups;
  ForEachEntry(ReadWhole("/etc/group"), [&](const std::vector<std::string_view>& f) {
    if (f.size() < 4) return;
    std::string_view members = f[3];
    for (std::size_t at = 0; at <= members.size();) {
      std::size_t comma = members.find(',', at);
      if (comma == std::string_view::npos) comma = members.size();
      if (members.substr(at, comma - at) == name) add(static_cast<gid_t>(Number(f[2])));
      at = comma + 1;
    }
  });
  return groups;
}

}  // namespace

HostResult WorkAsDirectoryOwner() {
  if (Sys.getauxval(AT_EUID) != 0) return 0;
  struct stat dir;
  if (Sys.stat(".", &dir) != 0) return DosErrorFromHost(errno, HostOp::Other);
  if (dir.st_uid == 0) return 0;
  std::string name;
  std::vector<gid_t> groups = GroupsOf(dir.st_uid, dir.st_gid, name);
  // The groups first: once the user's ids are taken, they may not be set.
  if (Sys.setgroups(groups.size(), groups.data()) != 0 || Sys.setresgid(dir.st_gid, dir.st_gid, dir.st_gid) != 0 ||
      Sys.setresuid(dir.st_uid, dir.st_uid, dir.st_uid) != 0) {
    // Whatever the kernel's reason, the run may not go on as root: access
    // denied, with the kernel's words for the failure line.
    return Failure(DosError::AccessDenied, std::strerror(errno));
  }
  Switched = true;
  SwitchedTo = dir.st_uid;
  SwitchedName = name.empty() ? std::to_string(dir.st_uid) : name;
  return 0;
}

uid_t RunUser() { return Switched ? SwitchedTo : static_cast<uid_t>(Sys.getauxval(AT_EUID)); }

std::string UserName(uid_t user) {
  std::string name;
  ForUserEntry(user, [&](const std::vector<std::string_view>& f) { name = f[0]; });
  return name.empty() ? std::to_string(user) : name;
}

std::string WorkingAs() { return Switched ? SwitchedName : std::string(); }

bool MayFollowLinkOf(uid_t owner) {
  if (owner == 0 || owner == RunUser()) return true;
  struct stat dir;
  return Sys.stat(".", &dir) == 0 && dir.st_uid == owner;
}

}  // namespace Host
