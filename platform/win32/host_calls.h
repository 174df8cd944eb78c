// Every Windows call of the host layer that touches a file, a directory or a
// standard stream goes through this one table, so that a test can swap a
// call out (make the Nth one fail) and put it back.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The Windows headers name these as macros; the host layer's own routines
// carry the same names.
#undef CreateFile
#undef DeleteFile
#undef ReplaceFile

#include <cstdint>

#include "platform/dos_error.h"
#include "platform/host.h"

struct HostCalls {
  HANDLE(WINAPI* CreateFileA)
  (LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
   HANDLE templateFile);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);
  BOOL(WINAPI* ReadFile)(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED overlapped);
  BOOL(WINAPI* WriteFile)(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD put, LPOVERLAPPED overlapped);
  BOOL(WINAPI* SetFilePointerEx)(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method);
  BOOL(WINAPI* GetFileSizeEx)(HANDLE handle, PLARGE_INTEGER size);
  BOOL(WINAPI* SetEndOfFile)(HANDLE handle);
  BOOL(WINAPI* FlushFileBuffers)(HANDLE handle);
  BOOL(WINAPI* GetFileInformationByHandle)(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info);
  DWORD(WINAPI* GetFileAttributesA)(LPCSTR name);
  BOOL(WINAPI* DeleteFileA)(LPCSTR name);
  BOOL(WINAPI* MoveFileExA)(LPCSTR from, LPCSTR to, DWORD flags);
  HANDLE(WINAPI* FindFirstFileA)(LPCSTR pattern, LPWIN32_FIND_DATAA data);
  BOOL(WINAPI* FindNextFileA)(HANDLE find, LPWIN32_FIND_DATAA data);
  BOOL(WINAPI* FindClose)(HANDLE find);
};

extern HostCalls Sys;
// The system's own calls, for putting the table back.
extern const HostCalls RealSys;

// A file handle of 64-bit Windows has 32 significant bits, so that it can
// be handed between 32-bit and 64-bit processes: it fits the host layer's
// int, sign-extended back.
inline HANDLE ToHandle(Host::Handle handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }
inline Host::Handle FromHandle(HANDLE handle) { return static_cast<Host::Handle>(reinterpret_cast<intptr_t>(handle)); }

// The DOS code of the calling thread's last Windows error.
inline uint8_t LastDosError(HostOp op) { return DosErrorFromHost(static_cast<int>(::GetLastError()), op); }
