#include "platform/host/win32/host_calls.h"

#include <stdlib.h>

namespace Host {

const HostCalls RealSys = {
    .CreateFileA = {"CreateFileA", ::CreateFileA},
    .CloseHandle = {"CloseHandle", ::CloseHandle},
    .ReadFile = {"ReadFile", ::ReadFile},
    .WriteFile = {"WriteFile", ::WriteFile},
    .SetFilePointerEx = {"SetFilePointerEx", ::SetFilePointerEx},
    .GetFileSizeEx = {"GetFileSizeEx", ::GetFileSizeEx},
    .SetEndOfFile = {"SetEndOfFile", ::SetEndOfFile},
    .FlushFileBuffers = {"FlushFileBuffers", ::FlushFileBuffers},
    .GetFileInformationByHandle = {"GetFileInformationByHandle", ::GetFileInformationByHandle},
    .GetFileAttributesA = {"GetFileAttributesA", ::GetFileAttributesA},
    .SetFileAttributesA = {"SetFileAttributesA", ::SetFileAttributesA},
    .DeleteFileA = {"DeleteFileA", ::DeleteFileA},
    .MoveFileExA = {"MoveFileExA", ::MoveFileExA},
    .ReplaceFileA = {"ReplaceFileA", ::ReplaceFileA},
    .GetCurrentDirectoryA = {"GetCurrentDirectoryA", ::GetCurrentDirectoryA},
    .CreateMutexA = {"CreateMutexA", ::CreateMutexA},
    .WaitForSingleObject = {"WaitForSingleObject", ::WaitForSingleObject},
    .FindFirstFileA = {"FindFirstFileA", ::FindFirstFileA},
    .FindNextFileA = {"FindNextFileA", ::FindNextFileA},
    .FindClose = {"FindClose", ::FindClose},
    .GetLocalTime = {"GetLocalTime", ::GetLocalTime},
    .Beep = {"Beep", ::Beep},
    .Sleep = {"Sleep", ::Sleep},
    .SetConsoleCtrlHandler = {"SetConsoleCtrlHandler", ::SetConsoleCtrlHandler},
    ._exit = {"_exit", ::_exit},
};
HostCalls Sys = RealSys;

}  // namespace Host
