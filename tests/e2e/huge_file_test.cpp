// Game files of gigabytes and terabytes, sparse, so that they cost no disk:
// a size past 4 GiB is never taken for a small one, and a text file that
// would take hours to read ends at a break. Each layout is laid twice, a
// look in one copy and a run in the other; both are bounded in time and may
// write no file past 1 MiB, so that a program that takes a huge file for an
// old one fails at once (101) instead of filling the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t GiB = int64_t{1} << 30;
constexpr int64_t TiB = int64_t{1} << 40;
const std::string Tail = "the last bytes of the file";

// The sparse file of a layout: its bytes at the start, its size.
struct HugeFile {
  const char* Name;
  std::string (*Head)();
  int64_t Size;
};

struct HugeCase {
  const char* Name;
  HugeFile File;
  bool Break;  // a break sent once the run has the file open
  int RunStatus;
  std::string RunOut;
  int LookStatus;
  std::string LookLastLine;  // what the look says a run would change
};

std::string FixedPlanets() { return FixedPlanetFileBytes(PlanetFileBytes(100), 100); }
std::string Planets() { return PlanetFileBytes(100); }
std::string Nothing() { return ""; }
std::string OldUsers() { return LegacyUsers(); }
std::string OldPlanets() { return LegacyPlanets(); }
std::string Allies() { return std::string(1400, '\x05'); }

const std::string Fixed = Banner + Dots(100);

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.Name; }

const std::string Unchanged = "a run would change nothing, and end with status 0";
const std::string PlanetsChanged = "a run would change PLANETS.VT, and end with status 0";
const std::string Interrupted = "a run would change nothing, and end with status 255";

const HugeCase Cases[] = {
    // Not the older format: left as it is, and no message.
    {"UsersOf4GiBAnd6400Bytes", {"USERS.VT", OldUsers, 4 * GiB + 6400}, false, 0, Fixed, 0, Unchanged},
    {"PlanetsOf4GiBAnd1000Bytes", {"PLANETS.VT", OldPlanets, 4 * GiB + 1000}, false, 0, Fixed, 1, PlanetsChanged},
    // A file longer than its records is used as any longer one is: the
    // planets at its start, the alliances of its first 1,400 bytes.
    {"PlanetsOf1TiB", {"PLANETS.VT", Planets, TiB}, false, 0, Fixed, 1, PlanetsChanged},
    {"AlliesOf1TiB", {"ALLIES.DAT", Allies, TiB}, false, 0, Fixed, 0, Unchanged},
    // One line of a terabyte of zeros, and a run of blanks as long: read to
    // the end, as the last key counts, until the break.
    {"ConfigOf1TiBAndABreak", {"VANTORRA.CFG", Nothing, TiB}, true, 255, "^C\n", 255, Interrupted},
    {"UpdateStateOf1TiBAndABreak", {"UPDATE.VT", Nothing, TiB}, true, 255, "^C\n", 255, Interrupted},
};

// Lays the game with its planets fixed, then the layout's huge file.
bool Lay(const TempDir& dir, const HugeFile& file) {
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", FixedPlanets());
  return dir.WriteSparse(file.Name, file.Head(), file.Size, Tail);
}

// The start of the huge file after a run: a planet file's first 100 records
// fixed, any other file as it was.
std::string AfterTheRun(const HugeFile& file) {
  std::string head = file.Head();
  if (std::string(file.Name) != "PLANETS.VT") return head;
  head.resize(100 * RecordBytes, '\0');
  return FixedPlanetFileBytes(head, 100);
}

// Whether the process holds the file open.
bool HasOpen(int pid, const fs::path& file) {
  std::error_code ec;
  const fs::path wanted = fs::canonical(file, ec);
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    if (fs::read_symlink(fd.path(), linkError) == wanted) return true;
  }
  return false;
}

RunResult Start(const TempDir& dir, const HugeCase& c, std::vector<std::string> args) {
  RunOptions options;
  options.FileSizeLimit = 1 << 20;
  options.KillAfterMs = 30000;
  if (c.Break) {
    options.Signal = SIGINT;
    const fs::path file = dir / c.File.Name;
    options.SignalWhen = [file](int pid, const std::string&) { return HasOpen(pid, file); };
  }
  return RunProgram(MoralfixPath, args, dir.Path, options);
}

// The last line of a text that ends in a line end, without it.
std::string LastLine(const std::string& text) {
  std::size_t end = text.empty() ? 0 : text.size() - 1;
  std::size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// The names in the directory with their sizes.
std::string Sizes(const TempDir& dir) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator(dir.Path)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    lines.push_back(entry.path().filename().string() + " " + std::to_string(st.st_size));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class HugeFiles : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeFiles, TheRunAndTheLookEndAlikeAndTheHugeFileStaysAsItWas) {
  const HugeCase& c = GetParam();
  if (c.Break && WindowsPrograms())
    GTEST_SKIP() << "wine kills a program (137) that ends at once on a Ctrl-C, while the thread that wine starts for "
                    "its handler is still running, which Windows never does";
  TempDir runDir, lookDir;
  if (!Lay(runDir, c.File) || !Lay(lookDir, c.File)) GTEST_SKIP() << "the temporary directory keeps no sparse files";
  const std::string head = c.File.Head();
  const std::string lookBefore = Sizes(lookDir);

  RunResult run = Start(runDir, c, {});
  EXPECT_EQ(run.Status, c.RunStatus) << run.Err;
  EXPECT_EQ(run.Out, c.RunOut);
  if (c.Break) {
    EXPECT_EQ(run.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, runDir.Path) + ": interrupted (status 255)\n");
    EXPECT_GE(run.MsAfterSignal, 0) << "the run ended before the break";
    EXPECT_LT(run.MsAfterSignal, 1000);
  } else {
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(runDir.Size(c.File.Name), c.File.Size);
  const std::string after = AfterTheRun(c.File);
  EXPECT_TRUE(runDir.ReadPart(c.File.Name, 0, after.size() + 16) == after + std::string(16, '\0'));
  EXPECT_EQ(runDir.ReadPart(c.File.Name, c.File.Size - static_cast<int64_t>(Tail.size())), Tail);
  EXPECT_FALSE(runDir.Exists("USERS.TMP"));
  EXPECT_FALSE(runDir.Exists("PLANETS.TMP"));
  EXPECT_EQ(Sizes(runDir), lookBefore) << "the run made or changed the size of a file";

  RunResult look = Start(lookDir, c, {"--check"});
  EXPECT_EQ(look.Status, c.LookStatus) << look.Out << look.Err;
  EXPECT_EQ(LastLine(look.Out), c.LookLastLine) << look.Out;
  EXPECT_EQ(look.Err,
            c.Break ? "moralfix: " + DirectoryAsSeen(MoralfixPath, lookDir.Path) + ": interrupted (status 255)\n" : "");
  if (c.Break) {
    EXPECT_GE(look.MsAfterSignal, 0) << "the look ended before the break";
    EXPECT_LT(look.MsAfterSignal, 1000);
  }
  EXPECT_EQ(Sizes(lookDir), lookBefore);
  EXPECT_TRUE(lookDir.ReadPart(c.File.Name, 0, head.size() + 16) == head + std::string(16, '\0'));
  EXPECT_EQ(lookDir.ReadPart(c.File.Name, c.File.Size - static_cast<int64_t>(Tail.size())), Tail);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HugeFiles, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.Name); });

}  // namespace
