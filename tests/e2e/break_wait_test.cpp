// A break in one of the program's own waits (the lock's, the tones of the
// missing settings) ends the run within a second, as a break ends it
// elsewhere: 255, "^C", no file changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

const std::string NoSettings = "UNABLE TO OPEN VANTORRA.CFG!  FATAL ERROR!\n";

struct WaitCase {
  const char* Name;
  bool LockHeld;      // a door launcher's shared lock on the game directory
  bool WithSettings;  // without VANTORRA.CFG the run sounds three tones
  int Signal;
  std::string Out;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.Name; }

class BreakInAWait : public testing::TestWithParam<WaitCase> {};

TEST_P(BreakInAWait, EndsWith255WithinASecond) {
  const WaitCase& c = GetParam();
  if (WindowsPrograms())
    GTEST_SKIP() << "wine turns only SIGINT into a Ctrl-C and kills a program (137) that ends at once on it, while the "
                    "thread that wine starts for its handler is still running; and a Windows run's lock is no flock";
  TempDir dir;
  WriteGameFiles(dir);
  if (!c.WithSettings) std::filesystem::remove(dir / "VANTORRA.CFG");
  const std::string planets = PlanetFileBytes(100);
  dir.Write("PLANETS.VT", planets);
  int held = -1;
  if (c.LockHeld) {
    held = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
  }

  RunOptions options;
  options.Signal = c.Signal;
  options.KillAfterMs = 30000;
  // The lock's wait lasts a minute; the tones start right after the line.
  if (c.LockHeld) options.SignalAfterMs = 300;
  else options.SignalWhen = [](int, const std::string& out) { return out.find("FATAL ERROR!") != std::string::npos; };
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);
  if (held >= 0) close(held);

  EXPECT_EQ(r.Status, 255) << r.Err;
  EXPECT_EQ(r.Out, c.Out);
  EXPECT_EQ(r.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) + ": interrupted (status 255)\n");
  EXPECT_GE(r.MsAfterSignal, 0) << "the run ended before the break";
  EXPECT_LT(r.MsAfterSignal, 1000);
  EXPECT_EQ(dir.Read("PLANETS.VT"), planets);
  EXPECT_EQ(dir.Names(),
            std::string("ALLIES.DAT MAP-A.VT PLANETS.VT UPDATE.VT") + (c.WithSettings ? " VANTORRA.CFG" : ""));
}

INSTANTIATE_TEST_SUITE_P(Waits, BreakInAWait,
                         testing::Values(WaitCase{"LockHeldByANode", true, true, SIGTERM, "^C\n"},
                                         WaitCase{"TonesOfTheMissingSettings", false, false, SIGINT,
                                                  NoSettings + "^C\n"},
                                         WaitCase{"TonesAndAHangUp", false, false, SIGHUP, NoSettings + "^C\n"}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.Name); });

}  // namespace
