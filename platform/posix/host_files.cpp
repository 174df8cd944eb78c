// Files on a POSIX host: DOS names looked up case-insensitively, the DOS
// read-only attribute kept as the owner's write bit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/posix/host_calls.h"

namespace {

struct HostName {
  std::string Dir;   // "" for the current directory, else ending in "/"
  std::string Base;  // as the program spells it
  std::string Path() const { return Dir + Base; }
};

// "\" is a path separator; the first 79 characters count.
HostName SplitName(std::string_view dosName) {
  std::string name(dosName.substr(0, MaxFileName));
  for (char& c : name)
    if (c == '\\') c = '/';
  // Dir keeps its trailing slash, so Dir + Base needs no separator: "DATA\A.TXT" gives "DATA/" and
  // "A.TXT". A name ending in a separator leaves Base empty, which OpenFile and CreateFile refuse.
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// ASCII letters only, whatever the locale; other bytes must match exactly.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Another spelling of the name in its directory: the first in byte order.
// The directory is read anew each time; nothing is cached.
bool FindOtherSpelling(const HostName& name, std::string& found) {
  DIR* dir = Sys.opendir(name.Dir.empty() ? "." : name.Dir.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (dirent* entry = Sys.readdir(dir)) {
    std::string_view entryName = entry->d_name;
    if (!SameIgnoringCase(entryName, name.Base)) continue;
    // readdir promises no order, so the smallest name is kept: for "readme", "README" wins over
    // "Readme" because 'E' sorts before 'e'.
    if (!any || entryName < found) found = std::string(entryName);
    any = true;
  }
  Sys.closedir(dir);
  return any;
}

bool DirectoryMissing(const HostName& name) {
  if (name.Dir.empty()) return false;
  struct stat st;
  return Sys.stat(name.Dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

uint8_t MissingError(const HostName& name) {
  return DirectoryMissing(name) ? DosError::PathNotFound : DosError::FileNotFound;
}

bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The host path of an existing file: the exact spelling, else the first other
// spelling. Empty when there is none.
std::string ExistingPath(const HostName& name) {
  struct stat st;
  if (Sys.stat(name.Path().c_str(), &st) == 0) return name.Path();
  std::string other;
  if (FindOtherSpelling(name, other)) return name.Dir + other;
  return {};
}

uint8_t Fail(HostOp op, const HostName& name) {
  // errno is saved first, since the stat call in DirectoryMissing may overwrite it.
  int err = errno;
  return DosErrorFromHost(err, op, err == ENOENT && DirectoryMissing(name));
}

}  // namespace

namespace Host {

uint8_t OpenFile(std::string_view dosName, bool forWriting, Handle& handle) {
  HostName name = SplitName(dosName);
  if (name.Base.empty()) return MissingError(name);
  int flags = (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = Sys.open(name.Path().c_str(), flags, 0);
  // The directory is listed only when the exact spelling is missing; a refusal such as EACCES is
  // reported and does not lead to another file.
  if (fd < 0 && errno == ENOENT) {
    std::string other;
    if (!FindOtherSpelling(name, other)) return MissingError(name);
    fd = Sys.open((name.Dir + other).c_str(), flags, 0);
  }
  if (fd < 0) return Fail(HostOp::Other, name);
  // Asked of the descriptor, so the answer concerns the file actually opened, even if the name has
  // since moved. The check is needed because a directory opens for reading without an error.
  struct stat st;
  if (Sys.fstat(fd, &st) != 0) {
    // The code is worked out before the close, which may change errno.
    uint8_t code = Fail(HostOp::Other, name);
    Sys.close(fd);
    return code;
  }
  // A directory is no file, and the DOS read-only attribute holds for root too.
  if (S_ISDIR(st.st_mode) || (forWriting && ReadOnly(st))) {
    Sys.close(fd);
    return DosError::AccessDenied;
  }
  handle = fd;
  return 0;
}

uint8_t CreateFile(std::string_view dosName, Handle& handle) {
  HostName name = SplitName(dosName);
  if (name.Base.empty()) return MissingError(name);
  // An existing file is reused under its spelling on disk: creating "data.txt" beside "DATA.TXT"
  // empties that file and adds no second one.
  std::string path = ExistingPath(name);
  if (path.empty()) path = name.Path();
  // O_TRUNC is left out on purpose: the file is emptied only after the directory and read-only
  // checks, so a refused create leaves its bytes alone.
  int fd = Sys.open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(HostOp::Other, name);
  struct stat st;
  uint8_t code = 0;
  if (Sys.fstat(fd, &st) != 0) code = Fail(HostOp::Other, name);
  else if (S_ISDIR(st.st_mode) || ReadOnly(st)) code = DosError::AccessDenied;
  else if (st.st_size != 0 && Sys.ftruncate(fd, 0) != 0) code = Fail(HostOp::Write, name);
  if (code != 0) {
    Sys.close(fd);
    return code;
  }
  handle = fd;
  return 0;
}

// Loops over short reads, so a result of 0 with got below count means the end of the file. Asking
// for 100 bytes at offset 50 of a 120-byte file gets 70, then 0, and returns with got at 70. After
// an error, got still counts the bytes read before it.
uint8_t ReadAt(Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = Sys.pread(handle, p + got, count - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0) {
      // A signal came before any byte was moved, so the same range is asked for again.
      if (errno == EINTR) continue;
      return DosErrorFromHost(errno, HostOp::Read);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

uint8_t WriteAt(Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (put < count) {
    ssize_t n = Sys.pwrite(handle, p + put, count - put, static_cast<off_t>(offset + static_cast<int64_t>(put)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromHost(errno, HostOp::Write);
    }
    // Stopping here avoids an endless loop, but the result is 0 with put below count, so a caller
    // has to compare the two.
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

uint8_t SizeOf(Handle handle, int64_t& size) {
  struct stat st;
  if (Sys.fstat(handle, &st) != 0) return DosErrorFromHost(errno, HostOp::Other);
  size = st.st_size;
  return 0;
}

// Also lengthens a file: a size past the end fills the gap with zeros.
uint8_t Truncate(Handle handle, int64_t size) {
  if (Sys.ftruncate(handle, static_cast<off_t>(size)) != 0) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

uint8_t Sync(Handle handle) {
  if (Sys.fsync(handle) != 0) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

// EINTR counts as closed: on Linux the descriptor is already released, and a second close could
// hit a file opened since.
uint8_t CloseFile(Handle handle) {
  // A close that reports an error has lost written data: a failed write.
  if (Sys.close(handle) != 0 && errno != EINTR) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

uint8_t DeleteFile(std::string_view dosName) {
  HostName name = SplitName(dosName);
  std::string path = ExistingPath(name);
  if (path.empty()) return MissingError(name);
  // unlink looks at the directory's permissions and not at the file's own write bit, so the
  // read-only attribute has to be enforced here.
  struct stat st;
  if (Sys.stat(path.c_str(), &st) != 0) return Fail(HostOp::Other, name);
  if (S_ISDIR(st.st_mode) || ReadOnly(st)) return DosError::AccessDenied;
  if (Sys.unlink(path.c_str()) != 0) return Fail(HostOp::Other, name);
  return 0;
}

uint8_t RenameFile(std::string_view fromName, std::string_view toName) {
  HostName from = SplitName(fromName);
  HostName to = SplitName(toName);
  std::string fromPath = ExistingPath(from);
  if (fromPath.empty()) return MissingError(from);
  // DOS never renames over an existing file.
  if (!ExistingPath(to).empty()) return DosError::AccessDenied;
  // rename() would silently replace an existing target, so the refusal depends on the lookup
  // before it. The file takes the new name as the program spells it.
  if (Sys.rename(fromPath.c_str(), to.Path().c_str()) != 0) return Fail(HostOp::Other, to);
  return 0;
}

uint8_t ReplaceFile(std::string_view newName, std::string_view oldName) {
  HostName from = SplitName(newName);
  HostName to = SplitName(oldName);
  std::string fromPath = ExistingPath(from);
  if (fromPath.empty()) return MissingError(from);
  // The replaced file keeps its spelling on disk; where there is none, the new file takes the name
  // as given. The rename is atomic, so the name leads to either the old file or the new one.
  std::string toPath = ExistingPath(to);
  if (toPath.empty()) {
    toPath = to.Path();
  } else {
    struct stat st;
    if (Sys.stat(toPath.c_str(), &st) != 0) return Fail(HostOp::Other, to);
    if (S_ISDIR(st.st_mode) || ReadOnly(st)) return DosError::AccessDenied;
  }
  if (Sys.rename(fromPath.c_str(), toPath.c_str()) != 0) return Fail(HostOp::Other, to);
  // The rename itself must reach the disk before the program reports success.
  int dir = Sys.open(to.Dir.empty() ? "." : to.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // The replacement has already happened by now, so an error from here on does not mean that the
  // old file is still in place.
  if (dir < 0) return Fail(HostOp::Other, to);
  uint8_t code = 0;
  // EINVAL means that the file system cannot sync a directory, which is not counted as a failure.
  if (Sys.fsync(dir) != 0 && errno != EINVAL) code = DosErrorFromHost(errno, HostOp::Write);
  Sys.close(dir);
  return code;
}

}  // namespace Host
