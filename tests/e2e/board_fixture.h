// Game directories as boards lay them out, for the tests of a board's paths:
// the game's user and group, another member of that group, files given to
// them, and the checks of owners, modes and leftovers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace board {

namespace fs = std::filesystem;

inline const std::string FaultRunPath = FAULT_RUN_PATH;

// Users and groups that need no entry in /etc/passwd: the kernel takes any
// number. The game's user owns the game; the sysop is another member of the
// game's group.
constexpr unsigned GameUser = 40001;
constexpr unsigned GameGroup = 40002;
constexpr unsigned SysopUser = 40003;
constexpr unsigned SysopGroup = 40004;

inline bool Root() { return geteuid() == 0; }

// A umask for the length of a test's runs: the runs inherit it.
struct Umask {
  mode_t Saved;
  explicit Umask(mode_t mask) : Saved(umask(mask)) {}
  ~Umask() { umask(Saved); }
};

inline struct stat StatOf(const fs::path& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

inline void Own(const fs::path& path, unsigned user, unsigned group, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// An old game that needs both conversions, every file the game's.
inline void LayBoardGame(const TempDir& dir, mode_t fileMode) {
  LayOldGame(dir);
  Own(dir.Path, GameUser, GameGroup, 02775);
  for (const auto& entry : fs::directory_iterator(dir.Path)) Own(entry.path(), GameUser, GameGroup, fileMode);
}

inline void ExpectOwned(const fs::path& path, unsigned user, unsigned group, mode_t mode) {
  struct stat st = StatOf(path);
  EXPECT_EQ(st.st_uid, user) << path;
  EXPECT_EQ(st.st_gid, group) << path;
  EXPECT_EQ(st.st_mode & 07777, mode) << path;
}

inline void ExpectNoTemporaryFiles(const fs::path& dir) {
  for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / temp))) << temp << " left in " << dir;
}

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace board
