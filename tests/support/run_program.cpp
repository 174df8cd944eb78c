#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>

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

// The machine a Linux program is for, from its ELF header (e_machine, in
// the little-endian byte order of every target); 0 when it is no such file.
unsigned ElfMachine(const std::string& program) {
  unsigned char header[20] = {};
  int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t got = read(fd, header, sizeof header);
  close(fd);
  if (got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "\177ELF", 4) != 0) return 0;
  return header[18] | header[19] << 8;
}

// The command a program runs under, split at spaces: wine (the runner that
// the environment names) for a Windows program; for a program of another
// machine than the tests', the emulator that MORALFIX_TEST_EMULATOR names
// (the tests of this machine driving the ARM programs), or in a cross build
// the one it was built with, since the kernel cannot run them.
std::vector<std::string> Runner(const std::string& program) {
  if (IsWindowsProgram(program)) return Words(std::getenv("MORALFIX_TEST_RUNNER"));
  const char* emulator = std::getenv("MORALFIX_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') {
    static const unsigned own = ElfMachine("/proc/self/exe");
    if (ElfMachine(program) != own) return Words(emulator);
  }
#ifdef MORALFIX_TEST_EMULATOR
  return Words(MORALFIX_TEST_EMULATOR);
#else
  return {};
#endif
}

// True when every directory from the root down to `dir` lets any user pass.
bool EveryonePasses(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::canonical(dir, ec);
  if (ec) return false;
  for (;; at = at.parent_path()) {
    struct stat st;
    if (stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0) return false;
    if (at == at.root_path()) return true;
  }
}

// Copies of the programs for runs as another user. The build directory may
// lie where only its owner may enter (a clone in root's home, a mktemp -d
// directory), so such a run starts a copy in a directory of its own under
// the temporary directory, that any user may reach; one copy of each
// program for the test process, removed as it ends. A runner or an emulator
// comes from the system's PATH and needs no copy.
class ReachableCopies {
 public:
  ~ReachableCopies() {
    // A forked child that ends through exit() leaves the copies to the
    // process that made them.
    if (dir_.empty() || getpid() != maker_) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Of(const std::string& program) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto known = copies_.find(program);
    if (known != copies_.end()) return known->second;
    if (dir_.empty()) MakeDirectory(program);
    std::filesystem::path copy = dir_ / std::filesystem::path(program).filename();
    if (std::filesystem::exists(copy)) copy = dir_ / (std::to_string(copies_.size()) + "-" + copy.filename().string());
    std::error_code ec;
    std::filesystem::copy_file(program, copy, ec);
    if (ec || chmod(copy.c_str(), 0755) != 0)
      throw std::runtime_error("cannot copy " + program + " to " + copy.string() +
                               " for a run as another user: " + (ec ? ec.message() : std::strerror(errno)));
    return copies_[program] = copy.string();
  }

 private:
  void MakeDirectory(const std::string& program) {
    std::error_code ec;
    std::vector<std::filesystem::path> bases;
    if (auto temp = std::filesystem::temp_directory_path(ec); !ec) bases.push_back(temp);
    bases.push_back("/tmp");
    for (const auto& base : bases) {
      if (!EveryonePasses(base)) continue;
      std::string name = (base / "moralfix-test-programs-XXXXXX").string();
      if (mkdtemp(name.data()) == nullptr) continue;
      if (chmod(name.c_str(), 0755) != 0) {
        rmdir(name.c_str());
        continue;
      }
      dir_ = name;
      maker_ = getpid();
      return;
    }
    throw std::runtime_error("cannot run " + program +
                             " as another user: no temporary directory (TMPDIR or /tmp) that every user may reach "
                             "to hold a copy of it");
  }

  std::mutex mutex_;
  std::filesystem::path dir_;
  pid_t maker_ = 0;
  std::map<std::string, std::string> copies_;
};

ReachableCopies Copies;

// In the child, before the program starts: says what failed on standard
// error, which the test shows, and ends with the status.
[[noreturn]] void ChildFails(int status, const std::string& what) {
  std::string line = "run_program: " + what + ": " + std::strerror(errno) + "\n";
  [[maybe_unused]] ssize_t n = write(2, line.data(), line.size());
  _exit(status);
}

}  // namespace

bool RunByAnother(const std::string& program) { return !Runner(program).empty(); }

void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<int>& ignoredSignals, int64_t addressSpaceLimit) {
  // The test process may itself have been started with some ignored (under
  // nohup, in the background): the program gets them as a terminal's job
  // does, unless the test asks otherwise.
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGPWR})
    std::signal(signal, SIG_DFL);
  for (int signal : ignoredSignals) std::signal(signal, SIG_IGN);
  std::vector<std::string> words = Runner(program);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The last step before the program, since the limit holds the child too:
  // nothing is allocated between it and the exec.
  if (addressSpaceLimit > 0) {
    rlimit limit{static_cast<rlim_t>(addressSpaceLimit), static_cast<rlim_t>(addressSpaceLimit)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) ChildFails(124, "cannot limit the address space");
  }
  execvp(argv[0], argv.data());
  ChildFails(127, "cannot start " + words[0]);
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

namespace {

RunResult RunOnce(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingDir, const RunOptions& options) {
  const bool otherUser = options.Uid >= 0;
  const std::string started = otherUser ? Copies.Of(program) : program;
  const std::string dirName = workingDir.string();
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
    // Another user enters the working directory as that user, below: the
    // test must give one that user may reach.
    if (!otherUser && chdir(dirName.c_str()) != 0) ChildFails(120, "cannot enter " + dirName);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (options.StdoutClosed) {
      close(1);
    } else if (options.StdoutBrokenPipe) {
      dup2(broken[1], 1);
    } else if (!options.StdoutPath.empty()) {
      int out = open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) ChildFails(121, "cannot open " + options.StdoutPath);
      dup2(out, 1);
    } else {
      dup2(outPipe[1], 1);
    }
    if (options.StderrClosed) close(2);
    else if (options.StderrToStdout && !options.StdoutClosed) dup2(1, 2);
    else dup2(errPipe[1], 2);
    struct stat err {};
    unsetenv("JOURNAL_STREAM");
    if (options.JournalStream != RunOptions::Journal::None && fstat(2, &err) == 0) {
      // Another stream: the same device, an inode that is not standard error's.
      unsigned long long inode = err.st_ino + (options.JournalStream == RunOptions::Journal::Other ? 1 : 0);
      setenv("JOURNAL_STREAM", (std::to_string(err.st_dev) + ":" + std::to_string(inode)).c_str(), 1);
    }
    if (options.Gid >= 0) {
      std::vector<gid_t> groups(options.Groups.begin(), options.Groups.end());
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(options.Gid)) != 0)
        ChildFails(122, "cannot take group " + std::to_string(options.Gid));
    }
    if (otherUser) {
      if (setuid(static_cast<uid_t>(options.Uid)) != 0)
        ChildFails(123, "cannot become user " + std::to_string(options.Uid));
      if (chdir(dirName.c_str()) != 0)
        ChildFails(120, "user " + std::to_string(options.Uid) + " cannot enter " + dirName);
    }
    if (options.FileSizeLimit) {
      rlimit limit{static_cast<rlim_t>(*options.FileSizeLimit), static_cast<rlim_t>(*options.FileSizeLimit)};
      signal(SIGXFSZ, options.KeepFileSizeSignal ? SIG_DFL : SIG_IGN);  // as it is across the exec
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFails(124, "cannot limit the size of files");
    }
    if (options.StackLimit > 0) {
      if (RunByAnother(started)) {
        setenv("QEMU_STACK_SIZE", std::to_string(options.StackLimit).c_str(), 1);
      } else {
        rlimit limit{static_cast<rlim_t>(options.StackLimit), static_cast<rlim_t>(options.StackLimit)};
        if (setrlimit(RLIMIT_STACK, &limit) != 0) ChildFails(124, "cannot limit the stack");
      }
    }
    if (options.CpuSecondsLimit > 0) {
      rlimit limit{static_cast<rlim_t>(options.CpuSecondsLimit), static_cast<rlim_t>(options.CpuSecondsLimit + 5)};
      if (setrlimit(RLIMIT_CPU, &limit) != 0) ChildFails(124, "cannot limit the CPU time");
    }
    if (options.OpenFileLimit > 0) {
      rlimit limit{static_cast<rlim_t>(options.OpenFileLimit), static_cast<rlim_t>(options.OpenFileLimit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) ChildFails(125, "cannot limit the open files");
    }
    setsid();  // no controlling terminal: the speaker stays silent
    // Only the three streams, whatever the test runner left open: a limit
    // of open files holds the program alike under every runner.
    close_range(3, ~0U, 0);
    if (!options.BlockedSignals.empty()) {
      sigset_t blocked;
      sigemptyset(&blocked);
      for (int signal : options.BlockedSignals) sigaddset(&blocked, signal);
      if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) ChildFails(124, "cannot block the signals");
    }
    ExecProgram(started, args, options.IgnoredSignals, options.AddressSpaceLimit);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (broken[1] >= 0) close(broken[1]);
  RunResult result;
  auto start = std::chrono::steady_clock::now();
  auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
  };
  std::chrono::steady_clock::time_point signalledAt;
  const bool signalling = options.SignalAfterMs > 0 || options.SignalWhen;
  bool signalled = !signalling;
  bool killed = options.KillAfterMs <= 0;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    long long timeout = -1;
    if (!signalled && options.SignalWhen) timeout = 5;
    else if (!signalled) timeout = std::max<long long>(0, options.SignalAfterMs - since(start));
    if (!killed) {
      long long left = std::max<long long>(0, options.KillAfterMs - since(start));
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    int n = poll(fds, 2, static_cast<int>(timeout));
    if (!signalled &&
        (options.SignalWhen ? options.SignalWhen(pid, result.Out) : n == 0 && since(start) >= options.SignalAfterMs)) {
      kill(pid, options.Signal);
      signalled = true;
      signalledAt = std::chrono::steady_clock::now();
      if (options.AfterSignal) options.AfterSignal();
      continue;
    }
    if (n == 0 && !killed && since(start) >= options.KillAfterMs) {
      kill(pid, SIGKILL);
      killed = true;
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
  if (signalling && signalledAt != std::chrono::steady_clock::time_point{}) result.MsAfterSignal = since(signalledAt);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Out = AsTested(program, std::move(result.Out));
  result.Err = AsTested(program, std::move(result.Err));
  return result;
}

// wine now and then fails to start a program at all, on a loaded machine
// most often: it ends with 1 and says nothing, as moralfix never does where
// both of its streams are the test's pipes.
bool WineDidNotStart(const std::string& program, const RunOptions& options, const RunResult& r) {
  return IsWindowsProgram(program) && r.Status == 1 && r.Out.empty() && r.Err.empty() && options.StdoutPath.empty() &&
         !options.StdoutClosed && !options.StdoutBrokenPipe && !options.StderrClosed && !options.StderrToStdout &&
         options.SignalAfterMs <= 0 && !options.SignalWhen && options.KillAfterMs <= 0;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDir, const RunOptions& options) {
  RunResult result = RunOnce(program, args, workingDir, options);
  for (int tries = 1; tries < 3 && WineDidNotStart(program, options, result); ++tries)
    result = RunOnce(program, args, workingDir, options);
  return result;
}

bool FaultSweepSelected(const char* kind) {
  const char* listed = std::getenv("MORALFIX_FAULT_SWEEPS");
  if (listed == nullptr || *listed == '\0') return true;
  std::string_view rest = listed, wanted = kind;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == wanted) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}
