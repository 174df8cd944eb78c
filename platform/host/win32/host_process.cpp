// Console streams, clock, speaker, break and the process on a Windows host.
#include <stdlib.h>

#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "platform/host/native.h"
#include "platform/host/win32/command_tail.h"
#include "platform/host/win32/host_calls.h"

namespace Host {

namespace {

// The handler runs in a thread of its own that Windows starts for the event;
// the flag is one aligned word, written whole.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: BreakFlag = 1; return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process once the handler returns: hold it until the
      // program has ended through its end sequence, or Windows' time is up.
      BreakFlag = 1;
      // Past the table (host_calls.h): no test fails Windows' own thread.
      ::Sleep(INFINITE);
      return TRUE;
    default:
      // A logoff reaches programs that a service started for every user who
      // logs off, not only their own: it is no break.
      return TRUE;
  }
}

using WriteCall = decltype(HostCalls::WriteFile)::Function;

HostResult WriteAll(WriteCall write, HANDLE handle, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(count - done < (1u << 30) ? count - done : (1u << 30));
    if (!write(handle, bytes + done, chunk, &n, nullptr)) return LastDosError(HostOp::Write);
    if (n == 0) return Failure(DosError::DiskWriteError, "nothing was written");
    done += n;
  }
  return 0;
}

}  // namespace

const std::string_view LineEnd = "\r\n";

// WriteFile keeps nothing back: every write is flushed.
HostResult WriteStandardOutput(const char* bytes, std::size_t count) {
  HANDLE out = Sys.GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE) return LastDosError(HostOp::Write);
  return WriteAll(Sys.WriteFile.Call, out, bytes, count);
}

HostResult CloseStandardOutput() {
  HANDLE out = Sys.GetStdHandle(STD_OUTPUT_HANDLE);
  // The error line may still go to the same handle.
  if (out == nullptr || out == INVALID_HANDLE_VALUE || out == Sys.GetStdHandle(STD_ERROR_HANDLE)) return 0;
  if (!Sys.CloseHandle(out) && ::GetLastError() != ERROR_INVALID_HANDLE) return LastDosError(HostOp::Write);
  Sys.SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  return 0;
}

// The error line is written past the table, its handle and its write, even
// when a test has made the table's calls fail.
void WriteStandardError(std::string_view text) {
  static_cast<void>(WriteAll(::WriteFile, ::GetStdHandle(STD_ERROR_HANDLE), text.data(), text.size()));
}

// The system journal is a Linux matter.
bool StandardErrorIsJournal() { return false; }

DosDateTime LocalClock() {
  SYSTEMTIME now;
  Sys.GetLocalTime(&now);
  DosDateTime t;
  t.Year = now.wYear;
  t.Month = now.wMonth;
  t.Day = now.wDay;
  t.DayOfWeek = now.wDayOfWeek;
  t.Hour = now.wHour;
  t.Minute = now.wMinute;
  t.Second = now.wSecond;
  t.Hundredths = static_cast<uint16_t>(now.wMilliseconds / 10);
  return t;
}

// Windows' Beep sounds the tone for its length; the length is kept in full
// even where Beep returns at once (no sound device).
void Tone(uint16_t hertz, uint16_t milliseconds) {
  ULONGLONG start = Sys.GetTickCount64();
  Sys.Beep(hertz, milliseconds);
  ULONGLONG waited = Sys.GetTickCount64() - start;
  if (waited < milliseconds) Sleep(static_cast<uint16_t>(milliseconds - waited));
}

// In steps, so that a break (which the handler's thread flags) cuts the wait
// short and the run can end.
void Sleep(uint16_t milliseconds) {
  constexpr DWORD Step = 50;
  for (DWORD left = milliseconds; left > 0 && BreakFlag == 0;) {
    DWORD step = left < Step ? left : Step;
    Sys.Sleep(step);
    left -= step;
  }
}

std::string CommandTail(int, char**, int skip) {
  std::string_view tail = TailOfCommandLine(Sys.GetCommandLineA());
  for (int i = 0; i < skip; ++i) tail = TailOfCommandLine(tail);
  return std::string(tail);
}

std::string ProgramPath(const char*) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = Sys.GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void InstallBreakHandlers() {
  Sys.SetConsoleCtrlHandler(OnControl, TRUE);
  // A drive that is not ready fails the operation at once: nobody is asked
  // to retry.
  Sys.SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// A broken pipe is a failed write on Windows in any case.
void IgnoreBrokenPipe() {}

void ExitProcess(uint8_t status) {
  Sys._exit(status);
  __builtin_unreachable();
}

}  // namespace Host
