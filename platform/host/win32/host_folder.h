// The game's folder on a Windows host, which may be named outside the ANSI
// code page ("gäme-日本"): it is entered and named through the wide
// calls, and the names in it that Windows needs in full are made wide. The
// game's own files keep their ANSI names, as DOS spelled them.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/win32/host_calls.h"

namespace Host {

// Text in a code page (CP_ACP, CP_UTF8) as UTF-16, and back; empty where
// Windows cannot convert it.
std::wstring Widened(std::string_view text, UINT codePage);
std::string Narrowed(std::wstring_view text, UINT codePage);

}  // namespace Host
