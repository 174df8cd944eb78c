// The host services under the platform layer: one implementation per host
// system (platform/posix/, platform/win32/), chosen by the build. Each call
// returns 0 or the DOS error code of its failure; nothing here ends the
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dir_search.h"

namespace Host {

using Handle = int;

// Opens an existing file; forWriting also refuses a read-only file with 5.
uint8_t OpenFile(std::string_view dosName, bool forWriting, Handle& handle);
// Creates a file, or empties an existing one (keeping its spelling).
uint8_t CreateFile(std::string_view dosName, Handle& handle);
uint8_t ReadAt(Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got);
uint8_t WriteAt(Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put);
uint8_t SizeOf(Handle handle, int64_t& size);
uint8_t Truncate(Handle handle, int64_t size);
uint8_t Sync(Handle handle);
uint8_t CloseFile(Handle handle);
uint8_t DeleteFile(std::string_view dosName);
uint8_t RenameFile(std::string_view fromName, std::string_view toName);
// Renames a closed new file over an old one in one step and flushes the
// directory; a read-only old file is refused with 5.
uint8_t ReplaceFile(std::string_view newName, std::string_view oldName);

// The entries that a directory search yields, in any order.
// A missing, unreadable or wrong path is no error, just no entry; a failure
// of the disk is.
uint8_t ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries);

// The line end of the host's text streams (the console's and the error
// line): "\n" on POSIX, "\r\n" on Windows.
extern const std::string_view LineEnd;

uint8_t WriteStandardOutput(const char* bytes, std::size_t count);
uint8_t CloseStandardOutput();
void WriteStandardError(std::string_view text);

DosDateTime LocalClock();
void Bell();
void Sleep(uint16_t milliseconds);

// The command tail as the host gives it: the arguments joined by single
// spaces (POSIX), or the process's own command line after the program's
// name (Windows). It is cut at 127 characters afterwards.
std::string CommandTail(int argc, char** argv);
std::string ProgramPath(const char* argv0);
// Breaks set BreakFlag (platform/run_time.h) from here on.
void InstallBreakHandlers();
void RestoreBreakHandlers();
[[noreturn]] void ExitProcess(uint8_t status);

}  // namespace Host
