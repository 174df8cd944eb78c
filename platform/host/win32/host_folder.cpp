#include "platform/host/win32/host_folder.h"

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "platform/host/native.h"

namespace Host {

std::wstring Widened(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = Sys.MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0 && Sys.MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n) != n) wide.clear();
  return wide;
}

std::string Narrowed(std::wstring_view text, UINT codePage) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = Sys.WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0 && Sys.WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), n, nullptr, nullptr) != n)
    narrow.clear();
  return narrow;
}

namespace {

// The folder that `path` was typed as. main's arguments are in the ANSI code
// page, in which a character outside it is lost ("g?me-??"), so the argument
// of the wide command line that gives `path` in the ANSI code page is the one
// typed; `path` itself where none does.
std::wstring TypedFolder(const char* path) {
  std::wstring typed = Widened(path, CP_ACP);
  int count = 0;
  LPWSTR* arguments = Sys.CommandLineToArgvW(Sys.GetCommandLineW(), &count);
  if (arguments == nullptr) return typed;
  for (int i = 1; i < count; ++i) {
    if (Narrowed(arguments[i], CP_ACP) == path) {
      typed = arguments[i];
      break;
    }
  }
  Sys.LocalFree(arguments);
  return typed;
}

}  // namespace

// As UTF-8, whatever the ANSI code page, so that a folder named outside it
// is told apart from another in the line that says what failed.
std::string CurrentDirectoryName() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = Sys.GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return ".";
    if (n < buffer.size()) {
      std::string name = Narrowed(std::wstring_view(buffer.data(), n), CP_UTF8);
      return name.empty() ? "." : name;
    }
    buffer.resize(n);
  }
}

HostResult EnterDirectory(const char* path) {
  std::wstring folder = TypedFolder(path);
  if (Sys.SetCurrentDirectoryW(folder.c_str())) return 0;
  // A folder that cannot be entered is refused (5) or else missing (3),
  // whatever Windows says of it (a name that no folder can have, a drive
  // that is not there), in Windows' own words; the line that says what
  // failed names the folder as typed.
  HostResult code = LastDosError(HostOp::Other);
  if (code != DosError::AccessDenied) code = Failure(DosError::PathNotFound, code.Reason());
  if (std::string typed = Narrowed(folder, CP_UTF8); typed != path) code.About(typed);
  return code;
}

}  // namespace Host
