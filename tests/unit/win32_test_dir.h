// A fresh directory for one test of the Windows host layer, made the current
// one while it lives, and removed afterwards with whatever read-only
// attribute its files got.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Paths given to the methods are joined to Path, so they reach the fixture even if a test changes
// the current directory. The constructor switches the whole process into the new directory and the
// destructor switches it back, so instances must be destroyed in reverse order of creation.
struct WinTestDir {
  std::filesystem::path Path;
  // Initialised before the constructor body runs, so it holds the directory that was current
  // before the switch.
  std::filesystem::path Saved = std::filesystem::current_path();

  WinTestDir() {
    auto base = std::filesystem::temp_directory_path();
    // create_directory gives false when the name is already taken, so a start at 5000 with that
    // name in use moves on to 5001.
    for (unsigned n = ::GetTickCount();; ++n) {
      Path = base / ("moralfix-win32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(n));
      if (std::filesystem::create_directory(Path)) break;
    }
    std::filesystem::current_path(Path);
  }
  ~WinTestDir() {
    std::error_code ec;
    // Windows won't remove a directory that is some process's current one, so step out first.
    std::filesystem::current_path(Saved, ec);
    for (auto& entry : std::filesystem::recursive_directory_iterator(Path, ec))
      ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(Path, ec);
  }
  WinTestDir(const WinTestDir&) = delete;
  WinTestDir& operator=(const WinTestDir&) = delete;

  void Write(std::string_view name, std::string_view bytes) const {
    // Binary mode keeps "\n" as one byte, so sizes on disk match bytes.size().
    std::ofstream out(Path / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + std::string(name));
  }
  // A file that can't be opened reads as "", just like an empty one.
  std::string Read(std::string_view name) const {
    std::ifstream in(Path / std::string(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the directory as Windows spells them, in byte order.
  std::string Names() const {
    std::string names;
    std::vector<std::string> all;
    for (auto& entry : std::filesystem::directory_iterator(Path)) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    for (auto& n : all) names += (names.empty() ? "" : " ") + n;
    return names;
  }
  void SetAttributes(std::string_view name, DWORD attributes) const {
    ::SetFileAttributesA((Path / std::string(name)).string().c_str(), attributes);
  }
  void MakeDirectory(std::string_view name) const { std::filesystem::create_directory(Path / std::string(name)); }
};
