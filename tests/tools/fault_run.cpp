// fault-run: moralfix with one host call made to fail, or the process killed
// at that call, or the world changed before it, or a read or write given a
// partial result, for the fault tests. Every system call of the host layer
// goes through the host's table of named rows (platform/host/linux/host_calls.h,
// platform/host/win32/host_calls.h); this program puts the counting wrapper
// of support/host_faults.h around each.
//
//   fault-run STATEFILE fail|kill|run|short|zero|eintr|count N [--call ROW] [--errno E] [--command CMD]
//             [--then N2 CMD2] [--hardlinks-unguarded] [--no-locks] [--from-then-on] [--trace FILE]
//             [--lock-wait MS]
//             [--clock H:M:S.HH] [the command line of moralfix: -C DIR, --check, --help, door switches]
//
// With --call, only the calls of that row count, and the Nth of them is hit
// (--call new: the program's allocations, in place of the host's calls);
// run runs the shell command CMD there, before the call goes on, in the
// run's working directory, with the row in FAULT_CALL_ROW and the name the
// call is about in FAULT_CALL_NAME (FAULT_CALL_NAME2: a rename's second);
// --then runs CMD2 before call N2 too, counted as N is; short makes the Nth
// read or write with half the bytes asked (one at least), zero has the Nth
// write put nothing and return 0, eintr fails the Nth read or write with
// EINTR before it is made (only reads and writes count for these three);
// --errno gives the error a failed call reports (EIO, or on Windows
// ERROR_IO_DEVICE, when not given); --from-then-on has a fail run fail
// every counted call from the Nth on; --hardlinks-unguarded answers the
// kernel's guard of hard links as off (fs.protected_hardlinks=0); --no-locks
// answers every lock of the directory as a file system without locks does
// (ENOLCK); --trace
// writes each call to FILE as it is made, one a line: its number, its row
// and the names it is about, tab-separated; --lock-wait sets how long the
// run waits for the game directory's lock; --clock stops the clock at that
// time of day (on 24 December 2026), for a run's random draw. STATEFILE
// receives, as the run goes, the calls made row by row, whether the fault
// fired and the row it hit; it is shared memory (a mapping of the file), so
// it holds even when the process is killed.
#ifdef _WIN32
#include "platform/host/win32/command_tail.h"
#include "platform/host/win32/host_calls.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "fixer/program.h"
#include "platform/host/host.h"
#include "platform/runtime/start.h"
#include "support/host_faults.h"

namespace {

// The state file, emptied and mapped into memory that the file shares; null
// when it cannot be had.
FaultState* MapState(const char* path) {
#ifdef _WIN32
  HANDLE file =
      ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, sizeof(FaultState), nullptr);
  ::CloseHandle(file);
  if (mapping == nullptr) return nullptr;
  void* shared = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(FaultState));
  ::CloseHandle(mapping);
  return static_cast<FaultState*>(shared);
#else
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  void* shared = ftruncate(fd, sizeof(FaultState)) == 0
                     ? mmap(nullptr, sizeof(FaultState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  close(fd);
  return shared == MAP_FAILED ? nullptr : static_cast<FaultState*>(shared);
#endif
}

#ifdef _WIN32
// A Windows program takes its command tail from the process's command line,
// not from argv: the door's tail is what follows fault-run's own words. The
// row is still called, and counted, through the counting wrapper.
int OwnWords;
decltype(Host::Sys.GetCommandLineA.Call) CountedCommandLine;
LPSTR DoorCommandLine() {
  LPSTR line = CountedCommandLine();
  // The last of fault-run's words stands where the program's name would.
  std::string_view rest = line;
  for (int i = 1; i < OwnWords; ++i) rest = TailOfCommandLine(rest);
  return line + (rest.data() - line);
}
#endif

// The program's allocations, each asked of the fault plan first (--call
// new): one that fails is one the heap cannot give, and goes to the new
// handler as the library's own operator new does.
void* Allocate(std::size_t size, const void* site) {
  for (;;) {
    if (!AllocationFails(site))
      if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

DosDateTime StoppedClock;
Host::Services WithStoppedClock;
DosDateTime ReadStoppedClock() { return StoppedClock; }

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: fault-run STATEFILE fail|kill|run|short|zero|eintr|count N [--call ROW] [--command CMD] "
                 "[--then N2 CMD2] [switches...]\n");
    return 64;
  }
  FaultState* state = MapState(argv[1]);
  if (state == nullptr) return 65;
  FaultPlan plan;
  struct {
    const char* Word;
    FaultAction Action;
  } const actions[] = {{"fail", FaultAction::Fail},   {"kill", FaultAction::Kill}, {"run", FaultAction::Run},
                       {"short", FaultAction::Short}, {"zero", FaultAction::Zero}, {"eintr", FaultAction::Eintr}};
  for (const auto& a : actions)
    if (std::strcmp(argv[2], a.Word) == 0) plan.Action = a.Action;
  plan.Target = std::strtoul(argv[3], nullptr, 10);
  plan.Command = "true";
  int next = 4;
  for (; next < argc; next += 2) {
    std::string_view word = argv[next];
    if (word == "--hardlinks-unguarded" || word == "--no-locks" || word == "--from-then-on") {
      (word == "--no-locks"       ? plan.NoLocks
       : word == "--from-then-on" ? plan.FromTargetOn
                                  : plan.HardlinksUnguarded) = true;
      --next;
      continue;
    }
    if (next + 1 >= argc) break;
    if (word == "--call") plan.Only = argv[next + 1];
    else if (word == "--errno") plan.Error = std::atoi(argv[next + 1]);
    else if (word == "--command") plan.Command = argv[next + 1];
    else if (word == "--trace") plan.TracePath = argv[next + 1];
    else if (word == "--then") {
      if (next + 2 >= argc) return 64;
      plan.ThenTarget = std::strtoul(argv[next + 1], nullptr, 10);
      plan.ThenCommand = argv[next + 2];
      ++next;
    } else if (word == "--lock-wait")
      LockWaitMilliseconds = static_cast<uint32_t>(std::strtoul(argv[next + 1], nullptr, 10));
    else if (word == "--clock") {
      unsigned h = 0, m = 0, sec = 0, hh = 0;
      if (std::sscanf(argv[next + 1], "%u:%u:%u.%u", &h, &m, &sec, &hh) != 4) return 64;
      StoppedClock = {2026,
                      12,
                      24,
                      4,
                      static_cast<uint16_t>(h),
                      static_cast<uint16_t>(m),
                      static_cast<uint16_t>(sec),
                      static_cast<uint16_t>(hh)};
      WithStoppedClock = *Host::Vfs;
      WithStoppedClock.LocalClock = ReadStoppedClock;
      Host::Vfs = &WithStoppedClock;
    } else break;
  }

  std::vector<char*> args{argv[0]};
  for (int i = next; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  InstallFaults(*state, plan);
#ifdef _WIN32
  OwnWords = next;
  CountedCommandLine = Host::Sys.GetCommandLineA.Call;
  Host::Sys.GetCommandLineA.Call = DoorCommandLine;
#endif
  // The program's own sequence, its options, help and look among them.
  RunProgram(static_cast<int>(args.size() - 1), args.data());
}
