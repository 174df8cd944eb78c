// Game directories laid out to make a run wait for ever or write outside the
// game: a member's directory link on the way to a file, FIFOs, sockets and
// devices in place of game files, hard links to files outside the game. Each
// layout is laid twice, a look in one copy and a run in the other; both end
// alike, within seconds, and nothing outside the game changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>

#include "e2e/board_fixture.h"
#include "support/run_program.h"

namespace {

using namespace board;

// A run that waits for ever is ended, so that the test fails instead of
// hanging.
constexpr int RunLimitMs = 10000;

RunOptions Bounded() {
  RunOptions o;
  o.SignalAfterMs = RunLimitMs;
  o.Signal = SIGKILL;
  return o;
}

// What a directory holds, below it too, without opening anything that is no
// file: each entry's kind, size, modification time and, for a file, its
// bytes; for a link, its text.
void Snapshot(const fs::path& dir, const std::string& prefix, std::map<std::string, std::string>& seen) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st = StatOf(entry.path());
    std::string name = prefix + entry.path().filename().string();
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) what += " " + Slurp(entry.path());
    if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(entry.path()).string();
    seen[name] = what;
    if (S_ISDIR(st.st_mode)) Snapshot(entry.path(), name + "/", seen);
  }
}

std::map<std::string, std::string> Snapshot(const fs::path& dir, const char* leaveOut = nullptr) {
  std::map<std::string, std::string> seen;
  Snapshot(dir, "", seen);
  if (leaveOut != nullptr)
    std::erase_if(seen, [&](const auto& entry) {
      return entry.first == leaveOut || entry.first.starts_with(std::string(leaveOut) + "/");
    });
  return seen;
}

// The entries that differ between two snapshots, by name, for a short
// message; empty when they are alike.
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, what] : before)
    if (!after.contains(name) || after.at(name) != what) names += " " + name;
  for (const auto& [name, what] : after)
    if (!before.contains(name)) names += " " + name + " (new)";
  return names;
}

void MakeFifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0664), 0) << path;
}

void MakeSocket(const fs::path& path) {
  fs::remove(path);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(s);
}

void LinkTo(const fs::path& target, const fs::path& link) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

// The game lies in `game` inside `outside`, whose other entries are outside
// the game; a layout may lay more there.
struct Layout {
  const char* Name;
  bool NeedsRoot;
  std::function<void(const fs::path& game, const fs::path& outside)> Lay;
  const char* Reason;  // what the failure line ends with
  std::vector<std::string> Args;
};

std::vector<Layout> Layouts() {
  const std::string member = std::to_string(SysopUser);
  std::vector<Layout> layouts;
  // Root's links into data/, which a member of the game's group replaced
  // with a link of its own to a directory outside the game.
  for (const char* name : {"PLANETS.VT", "ALLIES.DAT"}) {
    layouts.push_back({name,
                       true,
                       [name](const fs::path& game, const fs::path& outside) {
                         Own(game, 0, GameGroup, 02775);
                         fs::create_directory(game / "data");
                         fs::rename(game / name, game / "data" / name);
                         fs::create_symlink(fs::path("data") / name, game / name);
                         fs::rename(game / "data", game / "data.old");
                         fs::create_directory(outside / "system");
                         std::ofstream(outside / "system" / "PLANETS.VT") << std::string(25600, 's');
                         std::ofstream(outside / "system" / "ALLIES.DAT") << std::string(1400, 's');
                         fs::create_symlink(outside / "system", game / "data");
                         ASSERT_EQ(lchown((game / "data").c_str(), SysopUser, GameGroup), 0);
                       },
                       ", not to the run's user, the game directory's owner or root",
                       {}});
  }
  // The star map's name from UPDATE.VT leads through a member's directory
  // link.
  layouts.push_back({"a map behind a member's directory link",
                     true,
                     [](const fs::path& game, const fs::path& outside) {
                       Own(game, 0, GameGroup, 02775);
                       std::ofstream(game / "UPDATE.VT") << "3\r\nmaps\\M.VT\r\n12\r\n";
                       fs::create_directory(outside / "maps");
                       std::ofstream(outside / "maps" / "M.VT") << std::string(200, '\1');
                       fs::create_symlink(outside / "maps", game / "maps");
                       ASSERT_EQ(lchown((game / "maps").c_str(), SysopUser, GameGroup), 0);
                     },
                     ", not to the run's user, the game directory's owner or root",
                     {}});
  for (const char* name : {"VANTORRA.CFG", "ALLIES.DAT", "UPDATE.VT", "MAP-A.VT", "PLANETS.VT"})
    layouts.push_back({name,
                       false,
                       [name](const fs::path& game, const fs::path&) { MakeFifo(game / name); },
                       "it is a FIFO, not a file",
                       {}});
  layouts.push_back({"a map outside the game named by UPDATE.VT",
                     false,
                     [](const fs::path& game, const fs::path& outside) {
                       std::ofstream(game / "UPDATE.VT") << "3\r\n..\\F\r\n12\r\n";
                       MakeFifo(outside / "F");
                     },
                     "it is a FIFO, not a file",
                     {}});
  for (const char* name : {"VANTORRA.CFG", "UPDATE.VT", "PLANETS.VT", "ALLIES.DAT"})
    layouts.push_back({name,
                       false,
                       [name](const fs::path& game, const fs::path&) { LinkTo("/dev/zero", game / name); },
                       "it is a character device, not a file",
                       {}});
  layouts.push_back({"VANTORRA.CFG",
                     false,
                     [](const fs::path& game, const fs::path&) { MakeSocket(game / "VANTORRA.CFG"); },
                     "it is a socket, not a file",
                     {}});
  return layouts;
}

struct Ended {
  RunResult Look, Run;
};

// The layout laid in two copies: a look in one, a run in the other.
// With asGameUser, the game is given to the game's user, so that a root run
// works as that user, whom the kernel holds to the permission bits.
Ended LookAndRun(const Layout& layout, const std::string& program, std::vector<std::string> before = {},
                 bool asGameUser = false) {
  Ended ended;
  for (bool look : {true, false}) {
    SCOPED_TRACE(look ? "look" : "run");
    TempDir outside;
    fs::path game = outside / "game";
    fs::create_directory(game);
    TempDir laid;
    WriteGameFiles(laid);
    laid.Write("PLANETS.VT", PlanetFileBytes(100));
    for (const auto& entry : fs::directory_iterator(laid.Path)) fs::copy(entry.path(), game / entry.path().filename());
    layout.Lay(game, outside.Path);
    if (asGameUser) {
      fs::permissions(outside.Path, static_cast<fs::perms>(0755));
      Own(game, GameUser, GameGroup, 0755);
      for (const auto& entry : fs::directory_iterator(game))
        EXPECT_EQ(lchown(entry.path().c_str(), GameUser, GameGroup), 0) << entry.path();
    }
    auto outsideBefore = Snapshot(outside.Path, "game");
    auto gameBefore = Snapshot(game);
    std::vector<std::string> args = before;
    if (look) args.push_back("--check");
    for (const std::string& a : layout.Args) args.push_back(a);
    RunResult r = RunProgram(program, args, game, Bounded());
    EXPECT_EQ(Differences(outsideBefore, Snapshot(outside.Path, "game")), "") << "changed outside the game";
    if (look) {
      EXPECT_EQ(Differences(gameBefore, Snapshot(game)), "") << "changed by the look";
    }
    (look ? ended.Look : ended.Run) = r;
  }
  return ended;
}

TEST(HostileLayouts, WhatIsNoFileOrLeadsOutOfTheGameEndsTheRunAndTheLookWith5) {
  if (WindowsPrograms()) GTEST_SKIP() << "FIFOs, sockets, devices and links are Linux matters here";
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(std::string(layout.Name) + ": " + layout.Reason);
    if (layout.NeedsRoot && !Root()) {
      std::cout << "skipped (giving a link to a member of the game's group needs root): " << layout.Name << "\n";
      continue;
    }
    // As root, the layouts of a game of root's, and those that need no
    // other user also in a game of the game's user, who is no root.
    for (bool asGameUser : {false, true}) {
      if (asGameUser && (layout.NeedsRoot || !Root())) continue;
      SCOPED_TRACE(asGameUser ? "in a game of the game's user" : "");
      Ended e = LookAndRun(layout, MoralfixPath, {}, asGameUser);
      // A run that took the game's user's ids says so after its reason.
      std::string reason = layout.Reason;
      if (asGameUser) reason += ", working as " + std::to_string(GameUser);
      for (const RunResult* r : {&e.Look, &e.Run}) {
        EXPECT_EQ(r->Status, 5) << r->Err;
        EXPECT_TRUE(WhatFailed(r->Err, 5).ends_with(reason)) << r->Err;
      }
      EXPECT_EQ(WhatFailed(e.Look.Err, 5), WhatFailed(e.Run.Err, 5));
    }
  }
}

// The directory link that was refused is named with its owner.
TEST(HostileLayouts, ARefusedDirectoryLinkIsNamedWithItsOwner) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  if (!Root()) GTEST_SKIP() << "giving a link to a member of the game's group needs root";
  Ended e = LookAndRun(Layouts()[0], MoralfixPath);
  EXPECT_EQ(WhatFailed(e.Run.Err, 5), "open PLANETS.VT for writing: the link ./data belongs to " +
                                          std::to_string(SysopUser) +
                                          ", not to the run's user, the game directory's owner or root");
}

// The null device takes the place of a file as before: DEBUG.LOG behind a
// link to it takes every line, and the run ends well.
TEST(HostileLayouts, TheNullDeviceIsNoFaultAndADirectoryKeepsItsStatus) {
  if (WindowsPrograms()) GTEST_SKIP() << "devices are a Linux matter here";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  fs::create_symlink("/dev/null", dir / "DEBUG.LOG");
  RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, Bounded());
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), FixedPlanetFileBytes(PlanetFileBytes(100), 100));

  fs::remove(dir / "VANTORRA.CFG");
  fs::create_directory(dir / "VANTORRA.CFG");
  RunResult d = RunProgram(MoralfixPath, {}, dir.Path, Bounded());
  EXPECT_EQ(d.Status, 99) << d.Err;
  EXPECT_EQ(WhatFailed(d.Err, 99), "no VANTORRA.CFG: it is a directory");
}

// A file of the game that is a hard link to a file of root's outside it: a
// root run that the kernel does not guard (the setting seen as unknown, as
// when it is 0) reads it, but never writes it in place; nor does the look.
// A replacement by rename writes no old file and goes on.
TEST(HostileLayouts, AHardLinkOutsideTheGameIsNotWrittenWhereTheKernelDoesNotGuardThem) {
  if (WindowsPrograms()) GTEST_SKIP() << "hard links are a Linux matter here";
  if (!Root()) GTEST_SKIP() << "a run that stays root needs root";
  Layout planets{"PLANETS.VT",
                 true,
                 [](const fs::path& game, const fs::path& outside) {
                   Own(game, 0, GameGroup, 02775);
                   std::ofstream(outside / "system.file") << std::string(25600, 's');
                   fs::remove(game / "PLANETS.VT");
                   fs::create_hard_link(outside / "system.file", game / "PLANETS.VT");
                 },
                 "it has other hard links, and the kernel does not keep them to files their maker may write",
                 {}};
  Layout log = planets;
  log.Lay = [](const fs::path& game, const fs::path& outside) {
    Own(game, 0, GameGroup, 02775);
    std::ofstream(outside / "system.file") << "root's\r\n";
    fs::create_hard_link(outside / "system.file", game / "DEBUG.LOG");
  };
  log.Args = {"/DEBUG"};
  const std::vector<std::string> unguarded = {"fault.state", "fail", "1", "--call", "protected_hardlinks"};
  for (const Layout* layout : {&planets, &log}) {
    SCOPED_TRACE(layout->Args.empty() ? "PLANETS.VT" : "DEBUG.LOG");
    std::vector<std::string> before = unguarded;
    before[0] = (fs::temp_directory_path() / ("hostile-" + std::to_string(getpid()) + ".state")).string();
    Ended e = LookAndRun(*layout, FaultRunPath, before);
    fs::remove(before[0]);
    for (const RunResult* r : {&e.Look, &e.Run}) {
      EXPECT_EQ(r->Status, 5) << r->Err;
      EXPECT_TRUE(WhatFailed(r->Err, 5).ends_with(layout->Reason)) << r->Err;
    }
  }

  // The old user file converted by a rename: its other link keeps the old
  // bytes, and the run ends well.
  TempDir outside;
  TempDir dir;
  LayOldGame(dir);
  Own(dir.Path, 0, GameGroup, 02775);
  fs::rename(dir / "USERS.VT", outside / "users.vt");
  fs::create_hard_link(outside / "users.vt", dir / "USERS.VT");
  std::string state = (outside / "fault.state").string();
  RunResult r = RunProgram(FaultRunPath, {state, "fail", "1", "--call", "protected_hardlinks"}, dir.Path, Bounded());
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(outside.Read("users.vt"), LegacyUsers());
  EXPECT_EQ(dir.Read("USERS.VT").size(), 25600u);
}

// A checked directory swapped for a member's link between two host calls:
// what was checked is what is opened, and the next walk meets the link and
// ends the run with 5; nothing outside the game is written.
TEST(HostileLayouts, ADirectorySwappedForAMembersLinkAfterItsCheckIsNeverFollowed) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  if (!Root()) GTEST_SKIP() << "giving a link to a member of the game's group needs root";
  TempDir outside;
  const std::string system(25600, 's');
  outside.Write("PLANETS.VT", system);
  TempDir dir;
  WriteGameFiles(dir);
  Own(dir.Path, 0, GameGroup, 02775);
  dir.MakeDirectory("data");
  dir.Write("data/PLANETS.VT", PlanetFileBytes(100));
  fs::create_symlink("data/PLANETS.VT", dir / "PLANETS.VT");
  auto before = Snapshot(outside.Path);
  std::string swap = "mv data data.old && ln -s '" + outside.Path.string() + "' data && chown -h " +
                     std::to_string(SysopUser) + " data";
  // The fourth call of the row is the open of PLANETS.VT in the directory
  // whose handle the walk holds, after that directory was checked.
  std::string state = (dir / "fault.state").string();
  RunResult r =
      RunProgram(FaultRunPath, {state, "run", "4", "--call", "openat", "--command", swap}, dir.Path, Bounded());
  EXPECT_EQ(r.Status, 5) << r.Err;
  EXPECT_TRUE(WhatFailed(r.Err, 5).ends_with("the link ./data belongs to " + std::to_string(SysopUser) +
                                             ", not to the run's user, the game directory's owner or root"))
      << r.Err;
  fs::remove(dir / "fault.state");
  EXPECT_EQ(Differences(before, Snapshot(outside.Path)), "") << "changed outside the game";
  EXPECT_TRUE(fs::is_symlink(dir / "data"));
}

// Another writer appends to DEBUG.LOG between the run's open and its write:
// both lines come out whole, the run's after the other's.
TEST(HostileLayouts, ALineAppendedByAnotherWriterIsNeverWrittenOver) {
  if (WindowsPrograms()) GTEST_SKIP() << "the other writer is a shell command here";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  dir.Write("DEBUG.LOG", "old\r\n");
  std::string state = (dir / "fault.state").string();
  RunResult r = RunProgram(
      FaultRunPath, {state, "run", "1", "--call", "pwrite", "--command", "printf 'NODE 1\\r\\n' >>DEBUG.LOG", "/DEBUG"},
      dir.Path, Bounded());
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::string log = dir.Read("DEBUG.LOG");
  EXPECT_EQ(log.rfind("old\r\nNODE 1\r\n\r\nDEBUG STARTED (", 0), 0u) << log;
}

}  // namespace

// DOS's device names, with or without an extension, in any case, named as
// the star map: on Windows they are devices, refused by name before they are
// opened; elsewhere they are names of files like any other, here missing.
TEST(HostileLayouts, DosDeviceNamesAreRefusedOnWindows) {
  for (const char* map : {"COM1", "com9.vt", "LPT1.VT", "prn", "Aux.Dat", "CON"}) {
    SCOPED_TRACE(map);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    dir.Write("UPDATE.VT", std::string("3\r\n") + map + "\r\n12\r\n");
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path, Bounded());
    if (WindowsPrograms()) {
      std::string device = map;
      device = device.substr(0, device.find('.'));
      for (char& c : device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(r.Status, 5) << r.Err;
      EXPECT_EQ(WhatFailed(r.Err, 5), std::string("open ") + map + ": it is the device " + device + ", not a file");
    } else {
      EXPECT_EQ(r.Status, 2) << r.Err;
    }
    EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
  }
}
