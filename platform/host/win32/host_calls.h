// Every Windows call of the host layer goes through this one table of named
// rows: files, directories, the standard streams, the clock, the speaker,
// the wait, the lock, the console's break handler and the end of the
// process. A test
// swaps a row (makes it fail) and puts the table back from RealSys. Only the
// error line is written past it, so that a test that fails every write
// still sees how the program ended.
#pragma once

#include <cstdint>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_call.h"
#include "platform/host/win32/windows_api.h"

namespace Host {

struct HostCalls {
  SysCall<HANDLE(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                 HANDLE templateFile)>
      CreateFileA;
  SysCall<BOOL(HANDLE handle)> CloseHandle;
  SysCall<BOOL(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED overlapped)> ReadFile;
  SysCall<BOOL(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD put, LPOVERLAPPED overlapped)> WriteFile;
  SysCall<BOOL(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method)> SetFilePointerEx;
  SysCall<BOOL(HANDLE handle, PLARGE_INTEGER size)> GetFileSizeEx;
  SysCall<BOOL(HANDLE handle)> SetEndOfFile;
  SysCall<BOOL(HANDLE handle)> FlushFileBuffers;
  SysCall<BOOL(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info)> GetFileInformationByHandle;
  SysCall<DWORD(LPCSTR name)> GetFileAttributesA;
  SysCall<BOOL(LPCSTR name, DWORD attributes)> SetFileAttributesA;
  SysCall<BOOL(LPCSTR name)> DeleteFileA;
  SysCall<BOOL(LPCSTR from, LPCSTR to, DWORD flags)> MoveFileExA;
  SysCall<BOOL(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved)>
      ReplaceFileA;
  SysCall<DWORD(DWORD size, LPSTR buffer)> GetCurrentDirectoryA;
  SysCall<HANDLE(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCSTR name)> CreateMutexA;
  SysCall<DWORD(HANDLE handle, DWORD milliseconds)> WaitForSingleObject;
  SysCall<HANDLE(LPCSTR pattern, LPWIN32_FIND_DATAA data)> FindFirstFileA;
  SysCall<BOOL(HANDLE find, LPWIN32_FIND_DATAA data)> FindNextFileA;
  SysCall<BOOL(HANDLE find)> FindClose;
  SysCall<void(LPSYSTEMTIME now)> GetLocalTime;
  SysCall<BOOL(DWORD hertz, DWORD milliseconds)> Beep;
  SysCall<void(DWORD milliseconds)> Sleep;
  SysCall<BOOL(PHANDLER_ROUTINE handler, BOOL add)> SetConsoleCtrlHandler;
  SysCall<void(int status)> _exit;
};

extern HostCalls Sys;
// The system's own calls, for putting the table back.
extern const HostCalls RealSys;

// A file handle of 64-bit Windows has 32 significant bits, so that it can
// be handed between 32-bit and 64-bit processes: it fits the host layer's
// int, sign-extended back.
inline HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }
inline Handle FromHandle(HANDLE handle) { return static_cast<Handle>(reinterpret_cast<intptr_t>(handle)); }

// The DOS code of the calling thread's last Windows error.
inline uint8_t LastDosError(HostOp op) { return DosErrorFromHost(static_cast<int>(::GetLastError()), op); }

}  // namespace Host
