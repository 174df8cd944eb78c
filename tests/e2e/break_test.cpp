// A break (SIGINT, SIGTERM, SIGHUP) that reaches moralfix in the middle of
// the morale run. To catch the program mid-run every time, its standard
// output is a pipe with room for the banner and three dots only: the fourth
// dot blocks until the test reads the pipe, and the test sends the signal
// once the pipe is full, so the program is past its start and at planet 2 or
// waiting to print the fourth dot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

bool StillRunning(pid_t pid) {
  siginfo_t info = {};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Runs moralfix in the directory with its output held up after `room`
// bytes, sends the signal once it has written them, and collects the rest.
RunResult RunAndBreakWhenBlocked(const TempDir& dir, std::size_t room, int signal) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  fcntl(out[1], F_SETPIPE_SZ, 4096);  // one page, where the system allows it
  const int capacity = fcntl(out[1], F_GETPIPE_SZ);
  // Fill the pipe up to the room left; the program's small writes join the
  // last page until it is full.
  fcntl(out[1], F_SETFL, O_NONBLOCK);
  std::string filler(static_cast<std::size_t>(capacity) - room, '#');
  if (write(out[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
    throw std::runtime_error("filling the pipe");
  fcntl(out[1], F_SETFL, 0);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (chdir(dir.Path.c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    setsid();
    ExecProgram(MoralfixPath, {});
  }
  close(out[1]);
  close(err[1]);

  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int queued = 0;
  while (ioctl(out[0], FIONREAD, &queued) == 0 && queued < capacity && std::chrono::steady_clock::now() < deadline &&
         StillRunning(pid))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(queued, capacity) << "the program never filled its output";
  kill(pid, signal);
  // Under wine a Ctrl-C runs the program's handler in a thread that wine
  // starts for it, and a program that ends while that thread is still
  // starting is killed by wine (status 137), which Windows never does. The
  // program stays blocked on its full output until the pipe is read, so a
  // moment here lets the handler's thread come and go first.
  if (WindowsPrograms()) std::this_thread::sleep_for(std::chrono::milliseconds(100));

  std::string output = ReadAll(out[0]);
  result.Err = AsTested(MoralfixPath, ReadAll(err[0]));
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  EXPECT_EQ(output.compare(0, filler.size(), filler), 0);
  result.Out = AsTested(MoralfixPath, output.substr(std::min(filler.size(), output.size())));
  return result;
}

struct BreakCase {
  const char* Name;
  int Signal;
};

class BreakDuringTheRun : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakDuringTheRun, EndsWith255AndLeavesEveryRecordWhole) {
  if (WindowsPrograms() && GetParam().Signal != SIGINT)
    GTEST_SKIP() << "wine turns only SIGINT into a console event (Ctrl-C); Windows' own close and shutdown events "
                    "cannot be sent";
  TempDir dir;
  WriteGameFiles(dir);
  const std::string before = PlanetFileBytes(100);
  dir.Write("PLANETS.VT", before);

  RunResult r = RunAndBreakWhenBlocked(dir, AsWritten(MoralfixPath, Banner).size() + 3, GetParam().Signal);

  EXPECT_EQ(r.Status, 255);
  EXPECT_EQ(r.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) +
                       ": interrupted (status 255)\n");  // a break has no run-time error line
  // The banner, the dots of the planets begun, and the console's "^C".
  ASSERT_EQ(r.Out.rfind(Banner + "...", 0), 0u) << r.Out;
  ASSERT_GE(r.Out.size(), Banner.size() + 3);
  std::string tail = r.Out.substr(Banner.size());
  std::size_t dots = tail.find_first_not_of('.');
  EXPECT_EQ(tail.substr(dots == std::string::npos ? tail.size() : dots), "^C\n") << r.Out;

  // Every record is whole: fixed, or as it was; the fixed ones are the
  // planets before the break.
  std::string after = dir.Read("PLANETS.VT");
  ASSERT_EQ(after.size(), before.size());
  int fixed = 0;
  while (fixed < 100 &&
         after.substr(fixed * RecordBytes, RecordBytes) == FixedPlanetFileBytes(PlanetRecordBytes(fixed), 1))
    ++fixed;
  EXPECT_GE(fixed, 2);
  EXPECT_LE(static_cast<std::size_t>(fixed), dots);
  EXPECT_EQ(after.substr(fixed * RecordBytes), before.substr(fixed * RecordBytes));
  EXPECT_FALSE(dir.Exists("PLANETS.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakDuringTheRun,
                         testing::Values(BreakCase{"Interrupt", SIGINT}, BreakCase{"Terminate", SIGTERM},
                                         BreakCase{"HangUp", SIGHUP}),
                         [](const testing::TestParamInfo<BreakCase>& info) { return info.param.Name; });

}  // namespace
