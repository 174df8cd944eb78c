#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

bool IsWindowsProgram(const std::string& program) {
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The command a program runs under, split at spaces: wine (the runner that
// the environment names) for a Windows program; in a cross build, the
// emulator that runs the target's programs, since the kernel cannot.
std::vector<std::string> Runner(const std::string& program) {
  if (IsWindowsProgram(program)) return Words(std::getenv("MORALFIX_TEST_RUNNER"));
#ifdef MORALFIX_TEST_EMULATOR
  return Words(MORALFIX_TEST_EMULATOR);
#else
  return {};
#endif
}

}  // namespace

void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = Runner(program);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

std::string AsWritten(const std::string& program, const std::string& text) {
  if (!IsWindowsProgram(program)) return text;
  std::string written;
  for (char c : text) written += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return written;
}

bool QuotedUnderWine(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a.empty() || a.find_first_of(" \t") != std::string::npos) return true;
  return false;
}

std::string ProgramPathAsSeen(const std::string& program) {
  if (!IsWindowsProgram(program)) return program;
  std::string path = "Z:" + program;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string DirectoryAsSeen(const std::string& program, const std::filesystem::path& dir) {
  std::string path = std::filesystem::canonical(dir).string();
  if (!IsWindowsProgram(program)) return path;
  path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string AsTested(const std::string& program, std::string output) {
  if (!IsWindowsProgram(program)) return output;
  std::string text;
  text.reserve(output.size());
  for (std::size_t i = 0; i < output.size(); ++i)
    if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) text += output[i];
  return text;
}

std::string ProgramUnderTest(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  return named != nullptr && *named != '\0' ? named : built;
}

bool WindowsPrograms() { return IsWindowsProgram(MoralfixPath); }

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDir, const RunOptions& options) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int broken[2] = {-1, -1};
  if (options.StdoutBrokenPipe) {
    if (pipe2(broken, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    close(broken[0]);
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (chdir(workingDir.c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (options.StdoutClosed) {
      close(1);
    } else if (options.StdoutBrokenPipe) {
      dup2(broken[1], 1);
    } else if (!options.StdoutPath.empty()) {
      int out = open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(121);
      dup2(out, 1);
    } else {
      dup2(outPipe[1], 1);
    }
    if (options.StderrClosed) close(2);
    else if (options.StderrToStdout && !options.StdoutClosed) dup2(1, 2);
    else dup2(errPipe[1], 2);
    if (options.Gid >= 0) {
      std::vector<gid_t> groups(options.Groups.begin(), options.Groups.end());
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(options.Gid)) != 0) _exit(122);
    }
    if (options.Uid >= 0 && setuid(static_cast<uid_t>(options.Uid)) != 0) _exit(123);
    setsid();  // no controlling terminal: the speaker stays silent
    ExecProgram(program, args);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (broken[1] >= 0) close(broken[1]);
  RunResult result;
  auto start = std::chrono::steady_clock::now();
  bool signalled = options.SignalAfterMs <= 0;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    int timeout = -1;
    if (!signalled) {
      auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      timeout = static_cast<int>(std::max<long long>(0, options.SignalAfterMs - elapsed));
    }
    int n = poll(fds, 2, timeout);
    if (n == 0 && !signalled) {
      kill(pid, options.Signal);
      signalled = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.Out : result.Err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  if (!signalled) kill(pid, options.Signal);
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Out = AsTested(program, std::move(result.Out));
  result.Err = AsTested(program, std::move(result.Err));
  return result;
}
