// A fresh temporary directory for one test, removed afterwards, on either
// host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

struct TempDir {
  std::filesystem::path Path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path operator/(std::string_view name) const { return Path / std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Gives the file the DOS read-only attribute: every write bit cleared on
  // Linux, the file's read-only attribute on Windows.
  void MakeReadOnly(std::string_view name) const;
  void MakeDirectory(std::string_view name) const;
  // The names in the directory as the host spells them, in byte order,
  // separated by single spaces.
  std::string Names() const;

#ifndef _WIN32
  // Files of gigabytes for the tests of large files: a file of `size` bytes
  // that starts with `head` and ends in `tail` and takes disk room for these
  // only; false when the file system cannot keep it sparse.
  bool WriteSparse(std::string_view name, std::string_view head, int64_t size, std::string_view tail) const;
  // Its size, and up to `count` of its bytes from an offset on, never reading
  // what is before.
  int64_t Size(std::string_view name) const;
  std::string ReadPart(std::string_view name, int64_t offset, std::size_t count = SIZE_MAX) const;
#endif
};

// Makes a directory the current one for as long as it lives.
struct CurrentDirectory {
  std::filesystem::path Saved;
  explicit CurrentDirectory(const std::filesystem::path& dir);
  ~CurrentDirectory();
};

// Bytes from a list of numbers, for fixtures.
std::string Bytes(std::initializer_list<int> values);
