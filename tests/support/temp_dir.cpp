/*
 * Gives each test files in a directory of its own and compares or inspects them by name. The
 * constructor creates the directory, every other method builds its paths from Path, and the
 * destructor restores the permissions before it deletes the tree. Failing to write a fixture
 * throws, while reading a missing file gives an empty result. CurrentDirectory changes the working
 * directory of the whole process, so nested ones must end in reverse order.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include "platform/host/win32/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

unsigned long ProcessId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Read-only files are removable by their owner on Linux but not on Windows;
// and a test run as another user cleans up too once the owner's bits are
// back.
void MakeWritable(const std::filesystem::path& path) {
  std::error_code ec;
  // Adds to the bits already there; a directory needs the owner's execute bit too before its
  // entries can be reached.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
}

}  // namespace

TempDir::TempDir() {
  auto base = std::filesystem::temp_directory_path();
  auto tick = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned long n = tick;; ++n) {
    Path = base / ("moralfix-test-" + std::to_string(ProcessId()) + "-" + std::to_string(n % 1000000007));
    // False means that the name is already taken, so the next number is tried; any other failure
    // throws and ends the loop.
    if (std::filesystem::create_directory(Path)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  MakeWritable(Path);
  // The iterator enters a directory only when it advances, after the body has opened that
  // directory up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(Path, ec)) MakeWritable(entry.path());
  std::filesystem::remove_all(Path, ec);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers it.
  if (!out) throw std::runtime_error("cannot write fixture " + std::string(name));
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(*this / name, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(std::string_view name) const {
  std::error_code ec;
  // The link itself is looked at, so a symbolic link whose target is gone still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(*this / name, ec));
}

void TempDir::MakeReadOnly(std::string_view name) const {
#ifdef _WIN32
  ::SetFileAttributesA((*this / name).string().c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod((*this / name).c_str(), 0444);
#endif
}

void TempDir::MakeDirectory(std::string_view name) const { std::filesystem::create_directory(*this / name); }

std::string TempDir::Names() const {
  std::vector<std::string> all;
  for (auto& entry : std::filesystem::directory_iterator(Path)) all.push_back(entry.path().filename().string());
  std::sort(all.begin(), all.end());
  std::string names;
  for (auto& n : all) names += (names.empty() ? "" : " ") + n;
  return names;
}

// The end-to-end harness, which alone uses large files, is built for Linux.
#ifndef _WIN32
bool TempDir::WriteSparse(std::string_view name, std::string_view head, int64_t size, std::string_view tail) const {
  int fd = open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create fixture " + std::string(name));
  auto tailSize = static_cast<int64_t>(tail.size());
  // The size is set first, which leaves a hole between head and tail: with a size of 1000000 and a
  // tail of 4 bytes, the tail goes to offset 999996.
  bool written = ftruncate(fd, size) == 0 &&
                 pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                 pwrite(fd, tail.data(), tail.size(), size - tailSize) == static_cast<ssize_t>(tail.size());
  struct stat st;
  // st_blocks counts units of 512 bytes, so fewer than 2048 of them, under 1 MiB, passes as
  // sparse.
  bool sparse = written && fstat(fd, &st) == 0 && st.st_blocks * 512 < int64_t{1} << 20;
  close(fd);
  if (!written) throw std::runtime_error("cannot write fixture " + std::string(name));
  return sparse;
}

int64_t TempDir::Size(std::string_view name) const {
  struct stat st;
  return stat((*this / name).c_str(), &st) == 0 ? st.st_size : -1;
}

std::string TempDir::ReadPart(std::string_view name, int64_t offset, std::size_t count) const {
  std::string bytes;
  int fd = open((*this / name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  // A count of 5000 asks for 4096 bytes, then 904; the end of the file or an error stops it early
  // with what was read.
  for (ssize_t n;
       bytes.size() < count && (n = pread(fd, buffer, std::min(sizeof buffer, count - bytes.size()), offset)) > 0;
       offset += n)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}
#endif

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& dir) : Saved(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ec;
  std::filesystem::current_path(Saved, ec);
}
