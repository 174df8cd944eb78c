/*
 * Fills the call table by position, so the order here must match the order of the struct's
 * members.
 */
#include "platform/win32/host_calls.h"

const HostCalls RealSys = {::CreateFileA,        ::CloseHandle,      ::ReadFile,
                           ::WriteFile,          ::SetFilePointerEx, ::GetFileSizeEx,
                           ::SetEndOfFile,       ::FlushFileBuffers, ::GetFileInformationByHandle,
                           ::GetFileAttributesA, ::DeleteFileA,      ::MoveFileExA,
                           ::FindFirstFileA,     ::FindNextFileA,    ::FindClose};
// Defined after RealSys so that the table is filled before it is copied.
HostCalls Sys = RealSys;
