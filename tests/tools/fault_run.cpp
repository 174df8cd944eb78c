// fault-run: moralfix with one host call made to fail, or the process killed
// at that call, for the fault tests. Every system call of the host layer goes
// through the table of named rows in platform/host/linux/host_calls.h; this
// program puts the counting wrapper of support/host_faults.h around each.
//
//   fault-run STATEFILE fail|kill|count N [--call ROW] [--errno E] [--lock-wait MS] [door switches...]
//
// With --call, only the calls of that row count, and the Nth of them is hit;
// --errno gives the error a failed call reports (EIO when not given);
// --lock-wait sets how long the run waits for the game directory's lock.
// STATEFILE receives, as the run goes, the calls made row by row, whether
// the fault fired and the row it hit; it is shared memory, so it holds even
// when the process is killed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fixer/morale_run.h"
#include "fixer/startup.h"
#include "platform/runtime/start.h"
#include "support/host_faults.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fault-run STATEFILE fail|kill|count N [--call ROW] [switches...]\n");
    return 64;
  }
  int fd = open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, sizeof(FaultState)) != 0) return 65;
  void* shared = mmap(nullptr, sizeof(FaultState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (shared == MAP_FAILED) return 66;
  close(fd);
  auto* state = static_cast<FaultState*>(shared);
  FaultAction action = std::strcmp(argv[2], "fail") == 0   ? FaultAction::Fail
                       : std::strcmp(argv[2], "kill") == 0 ? FaultAction::Kill
                                                           : FaultAction::Count;
  unsigned long target = std::strtoul(argv[3], nullptr, 10);
  int next = 4;
  const char* only = nullptr;
  int error = EIO;
  for (; next + 1 < argc; next += 2) {
    if (std::strcmp(argv[next], "--call") == 0) only = argv[next + 1];
    else if (std::strcmp(argv[next], "--errno") == 0) error = std::atoi(argv[next + 1]);
    else if (std::strcmp(argv[next], "--lock-wait") == 0)
      LockWaitMilliseconds = static_cast<uint32_t>(std::strtoul(argv[next + 1], nullptr, 10));
    else break;
  }

  std::vector<char*> args{argv[0]};
  for (int i = next; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  InstallFaults(*state, action, target, only, error);
  StartRunTime(static_cast<int>(args.size() - 1), args.data());
  RunStartUp();
  MoraleRun();
}
