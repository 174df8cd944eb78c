// Every Windows call of the host layer goes through this one table of named
// rows: files, directories, full paths, the game's folder, the conversions
// of text between the ANSI code page, UTF-16 and UTF-8, the standard
// streams, the clock, the speaker, the wait, the lock and its security, the
// command line, the program's own path, the error mode, the console's break
// handler, the words of Windows' errors and the end of the process. A test
// swaps a row (makes it fail) and puts the table back from RealSys. Past it
// go only calls that no test should fail:
// - GetLastError and SetLastError, which read and set the thread's last
//   error: they are how a row's failure is told, not a call that fails;
// - the error line's own handle and write (GetStdHandle and WriteFile in
//   WriteStandardError), so that a test that fails every write still sees
//   how the program ended;
// - the Sleep that holds the break handler's thread while the program ends
//   (OnControl): it runs in a thread Windows starts for the event, beside
//   the program's own calls, and a failed wait there would be Windows ending
//   the process, not the program failing.
#pragma once

#include <cstdint>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_call.h"
#include "platform/host/win32/windows_api.h"

// The table, one row a line: X(name, what a failed call returns, the
// function, its type). The struct of rows, the system's own calls and the
// visit of every row are all made from this list, so that no row escapes
// the fault tests. The name is the row's in the tests too.
#define MORALFIX_WIN32_HOST_CALLS(X)                                                                               \
  X(CreateFileA, INVALID_HANDLE_VALUE, ::CreateFileA,                                                              \
    HANDLE(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags, \
           HANDLE templateFile))                                                                                   \
  X(CloseHandle, FALSE, ::CloseHandle, BOOL(HANDLE handle))                                                        \
  X(ReadFile, FALSE, ::ReadFile,                                                                                   \
    BOOL(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED overlapped))                         \
  X(WriteFile, FALSE, ::WriteFile,                                                                                 \
    BOOL(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD put, LPOVERLAPPED overlapped))                        \
  X(SetFilePointerEx, FALSE, ::SetFilePointerEx,                                                                   \
    BOOL(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method))                            \
  X(GetFileSizeEx, FALSE, ::GetFileSizeEx, BOOL(HANDLE handle, PLARGE_INTEGER size))                               \
  X(SetEndOfFile, FALSE, ::SetEndOfFile, BOOL(HANDLE handle))                                                      \
  X(FlushFileBuffers, FALSE, ::FlushFileBuffers, BOOL(HANDLE handle))                                              \
  X(GetFileInformationByHandle, FALSE, ::GetFileInformationByHandle,                                               \
    BOOL(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info))                                                        \
  /* A file's attributes, or its deletion, set on a handle of it: what a stale temporary file is, and a            \
     replacement's own new file, is decided and removed on the file that was opened. */                            \
  X(SetFileInformationByHandle, FALSE, ::SetFileInformationByHandle,                                               \
    BOOL(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size))                                  \
  X(GetFileAttributesA, INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA, DWORD(LPCSTR name))                         \
  X(SetFileAttributesW, FALSE, ::SetFileAttributesW, BOOL(LPCWSTR name, DWORD attributes))                         \
  X(MoveFileExA, FALSE, ::MoveFileExA, BOOL(LPCSTR from, LPCSTR to, DWORD flags))                                  \
  /* The game's folder and the full paths in it are the wide calls' (the folder may be named outside the ANSI      \
     code page); the game's files are the ANSI calls'. */                                                          \
  X(ReplaceFileW, FALSE, ::ReplaceFileW,                                                                           \
    BOOL(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved))     \
  X(GetFullPathNameW, 0, ::GetFullPathNameW, DWORD(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* filePart))     \
  X(GetCurrentDirectoryW, 0, ::GetCurrentDirectoryW, DWORD(DWORD size, LPWSTR buffer))                             \
  X(SetCurrentDirectoryW, FALSE, ::SetCurrentDirectoryW, BOOL(LPCWSTR path))                                       \
  X(CreateFileW, INVALID_HANDLE_VALUE, ::CreateFileW,                                                              \
    HANDLE(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,   \
           HANDLE templateFile))                                                                                   \
  X(MultiByteToWideChar, 0, ::MultiByteToWideChar,                                                                 \
    int(UINT codePage, DWORD flags, LPCCH text, int size, LPWSTR wide, int wideSize))                              \
  X(WideCharToMultiByte, 0, ::WideCharToMultiByte,                                                                 \
    int(UINT codePage, DWORD flags, LPCWCH wide, int wideSize, LPSTR text, int size, LPCCH standIn, LPBOOL used))  \
  X(CreateMutexExA, nullptr, ::CreateMutexExA,                                                                     \
    HANDLE(LPSECURITY_ATTRIBUTES security, LPCSTR name, DWORD flags, DWORD access))                                \
  /* The lock's security: everyone may wait on it. */                                                              \
  X(SecurityDescriptorFromText, FALSE, ::ConvertStringSecurityDescriptorToSecurityDescriptorA,                     \
    BOOL(LPCSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor, PULONG size))                              \
  X(LocalFree, CannotFail{}, ::LocalFree, HLOCAL(HLOCAL memory))                                                   \
  X(WaitForSingleObject, WAIT_FAILED, ::WaitForSingleObject, DWORD(HANDLE handle, DWORD milliseconds))             \
  X(FindFirstFileA, INVALID_HANDLE_VALUE, ::FindFirstFileA, HANDLE(LPCSTR pattern, LPWIN32_FIND_DATAA data))       \
  X(FindNextFileA, FALSE, ::FindNextFileA, BOOL(HANDLE find, LPWIN32_FIND_DATAA data))                             \
  X(FindClose, FALSE, ::FindClose, BOOL(HANDLE find))                                                              \
  X(GetStdHandle, INVALID_HANDLE_VALUE, ::GetStdHandle, HANDLE(DWORD which))                                       \
  X(SetStdHandle, FALSE, ::SetStdHandle, BOOL(DWORD which, HANDLE handle))                                         \
  X(GetLocalTime, CannotFail{}, ::GetLocalTime, void(LPSYSTEMTIME now))                                            \
  /* The time since Windows started, for the speaker's wait. */                                                    \
  X(GetTickCount64, CannotFail{}, ::GetTickCount64, ULONGLONG())                                                   \
  X(Beep, FALSE, ::Beep, BOOL(DWORD hertz, DWORD milliseconds))                                                    \
  X(Sleep, CannotFail{}, ::Sleep, void(DWORD milliseconds))                                                        \
  X(GetCommandLineA, CannotFail{}, ::GetCommandLineA, LPSTR())                                                     \
  /* The command line as typed, for the folder that -C names. */                                                   \
  X(GetCommandLineW, CannotFail{}, ::GetCommandLineW, LPWSTR())                                                    \
  X(CommandLineToArgvW, nullptr, ::CommandLineToArgvW, LPWSTR*(LPCWSTR commandLine, int* count))                   \
  X(GetModuleFileNameA, 0, ::GetModuleFileNameA, DWORD(HMODULE module, LPSTR buffer, DWORD size))                  \
  /* Whether Windows asks the user to retry a drive that is not ready. */                                          \
  X(SetErrorMode, CannotFail{}, ::SetErrorMode, UINT(UINT mode))                                                   \
  X(SetConsoleCtrlHandler, FALSE, ::SetConsoleCtrlHandler, BOOL(PHANDLER_ROUTINE handler, BOOL add))               \
  /* Windows' own words for an error, for the line that says what failed: a system message, without inserts. */    \
  X(FormatMessageA, 0, FormatMessageCall, DWORD(DWORD flags, DWORD message, LPSTR buffer, DWORD size))             \
  X(_exit, CannotFail{}, ::_exit, void(int status))

namespace Host {

MORALFIX_HOST_CALL_TABLE(MORALFIX_WIN32_HOST_CALLS)

// A file handle of 64-bit Windows has 32 significant bits, so that it can
// be handed between 32-bit and 64-bit processes: it fits the host layer's
// int, sign-extended back.
inline HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }
inline Handle FromHandle(HANDLE handle) { return static_cast<Handle>(reinterpret_cast<intptr_t>(handle)); }

// The DOS code of the calling thread's last Windows error, with Windows'
// words for it as the reason.
inline HostResult LastDosError(HostOp op) { return DosErrorFromHost(static_cast<int>(::GetLastError()), op); }

}  // namespace Host
