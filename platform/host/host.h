// The host interface: the services of the host that the run time calls,
// through one table (Vfs, below), and the types they share. One back end per
// host system (platform/host/linux/, platform/host/win32/), chosen by the
// build, fills the table. This is the bottom of the program: it includes
// nothing above it, and the back ends include nothing above it but the
// rules they share (platform/host/host_common.h) and the DOS codes
// (platform/host/dos_error.h). Each service that can fail returns a
// HostResult: 0, or the DOS code of its failure with its reason; nothing here
// ends the program.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos_error.h"

// A DOS file name counts up to its 79th character, a command tail up to its
// 127th.
inline constexpr std::size_t MaxFileName = 79;
inline constexpr std::size_t MaxCommandTail = 127;

// The DOS attribute byte of a directory entry.
namespace FileAttr {
inline constexpr uint8_t ReadOnly = 1;
inline constexpr uint8_t Hidden = 2;
inline constexpr uint8_t System = 4;
inline constexpr uint8_t VolumeId = 8;
inline constexpr uint8_t Directory = 16;
inline constexpr uint8_t Archive = 32;
inline constexpr uint8_t AnyFile = 63;
}  // namespace FileAttr

// A size is 64-bit: a file of 4 GiB or more must never pass for a small one.
struct DirEntry {
  uint8_t Attr = 0;
  int64_t Size = 0;
  std::string Name;
};

// The DOS clock's reading: local date and time of day.
struct DosDateTime {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1..12
  uint16_t Day = 0;        // 1..31
  uint16_t DayOfWeek = 0;  // 0 Sunday
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Hundredths = 0;
};

// Set by the host when a break arrives (on Linux SIGINT, SIGTERM, SIGHUP
// and the other signals that end a job, platform/host/linux/
// host_process.cpp; Ctrl-C, Ctrl-Break or a closed console on Windows).
// The console's break check reads it on every operation's path.
extern volatile std::sig_atomic_t BreakFlag;

namespace Host {

using Handle = int;

// How an existing file is opened: for reading; for reading and writing; or
// for reading alone, refused as an open for writing would refuse it (the
// look's, which writes nothing: an open for writing would make overlayfs
// copy the file up, and break a Windows share's oplocks).
enum class Access : uint8_t { Read, Write, Probe };

// The game's files whose group and others' permission bits a file that the
// program creates takes, the first that is there (the game's data module
// names them); a host without such bits ignores them.
extern std::string_view NewFileModeSources[2];

// The line end of the host's text streams (the console's and the error
// line): "\n" on Linux, "\r\n" on Windows.
extern const std::string_view LineEnd;

// The host's services, one row each (result, name, parameters), from which
// the table below and the back ends' declarations (platform/host/native.h)
// are made, so that neither can lack a row.
#define MORALFIX_HOST_SERVICES(X)                                                                                  \
  /* Opens an existing file; for writing (or a probe) it also refuses a read-only file with 5. */                  \
  X(HostResult, OpenFile, (std::string_view dosName, Access access, Handle & handle))                              \
  /* Opens an existing file for writing as OpenFile does, each write landing at the end of the file as it is at    \
     that write, whatever its offset, so that another writer's bytes are never written over. */                    \
  X(HostResult, OpenToAppend, (std::string_view dosName, Handle & handle))                                         \
  /* Creates a file, or empties an existing one (keeping its spelling). */                                         \
  X(HostResult, CreateFile, (std::string_view dosName, Handle & handle))                                           \
  X(HostResult, ReadAt, (Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got))        \
  X(HostResult, WriteAt, (Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put)) \
  X(HostResult, SizeOf, (Handle handle, int64_t & size))                                                           \
  X(HostResult, Truncate, (Handle handle, int64_t size))                                                           \
  X(HostResult, CloseFile, (Handle handle))                                                                        \
  /* Replacing a data file, one at a time. The new file (newName, which has no directory of its own) is created    \
     afresh and exclusively, never through a link, beside the file that oldName stands for: beside a link's        \
     target, where the link is one. A stale one left by a killed run is removed first. */                          \
  X(HostResult, CreateReplacement, (std::string_view newName, std::string_view oldName, Handle & handle))          \
  /* Puts the new file (still open) in place of the old one: flushed to disk, given the old file's owner, group    \
     and permission bits (the group and the bits alone where the owner may not be given), closed, renamed over the \
     old file in one step, and the directory flushed. A read-only old file is refused with 5. Whatever fails, the  \
     new file is gone afterwards. */                                                                               \
  X(HostResult, FinishReplacement, (Handle handle))                                                                \
  /* Whether CreateReplacement could make the new file, changing nothing: the old name resolved as it would be     \
     (a link followed by its rules), and the directory it leads to one the new file may be made in. */             \
  X(HostResult, CheckReplacement, (std::string_view newName, std::string_view oldName))                            \
  /* Removes the new file of a replacement that did not finish; nothing when none is pending. The end sequence     \
     calls it. */                                                                                                  \
  X(void, AbandonReplacement, ())                                                                                  \
  /* Started as root in a directory that belongs to another user, the process takes that user's ids, with the      \
     directory's group and the user's other groups, so that everything it does is done as the game's owner;        \
     started as anyone else, or in a directory of root's, it stays as it is. */                                    \
  X(HostResult, WorkAsDirectoryOwner, ())                                                                          \
  /* Holds an exclusive lock on the current directory until the process ends, waiting for another holder up to     \
     the time given; 5 when the wait is over. A file system that cannot lock is no failure: `locked` tells. A      \
     break ends the wait with 0, the flag left for the caller. */                                                  \
  X(HostResult, LockCurrentDirectory, (uint32_t waitMilliseconds, bool& locked))                                   \
  /* The current directory as the host names it, for messages: its physical full path, "." when it cannot be       \
     had. */                                                                                                       \
  X(std::string, CurrentDirectoryName, ())                                                                         \
  /* The user the run works as, by name (by number where the system has none), when it switched to another than    \
     the one that started it; else empty. */                                                                       \
  X(std::string, WorkingAs, ())                                                                                    \
  /* Why a name that the program looks for is no file it can use, when something else stands under it: "it is a    \
     directory", or a link that leads to nothing; empty when nothing stands there. */                              \
  X(std::string, NotAFileReason, (std::string_view dosName))                                                       \
  /* Gives the standard streams that are closed a stand-in that takes no writes, so that no file the program       \
     opens takes their place. */                                                                                   \
  X(void, GuardStandardStreams, ())                                                                                \
  /* The entries that a directory search yields, in any order. A missing, unreadable or wrong path is no error,    \
     just no entry; a failure of the disk is. */                                                                   \
  X(HostResult, ListMatches, (std::string_view pattern, uint8_t attrMask, std::vector<DirEntry> & entries))        \
  X(HostResult, WriteStandardOutput, (const char* bytes, std::size_t count))                                       \
  X(HostResult, CloseStandardOutput, ())                                                                           \
  X(void, WriteStandardError, (std::string_view text))                                                             \
  /* Whether standard error is the system journal's stream (systemd names it in JOURNAL_STREAM), which takes a     \
     priority in front of a line. */                                                                               \
  X(bool, StandardErrorIsJournal, ())                                                                              \
  /* Date and time of day from one instant. A clock that cannot be read reads as DOS's first day, 1 January 1980   \
     at midnight. */                                                                                               \
  X(DosDateTime, LocalClock, ())                                                                                   \
  /* Sounds a tone for the given time; where the host has no tone (a terminal's bell), it sounds what it has and   \
     waits the time out. */                                                                                        \
  X(void, Tone, (uint16_t hertz, uint16_t milliseconds))                                                           \
  X(void, Sleep, (uint16_t milliseconds))                                                                          \
  /* The command tail as the host gives it: the arguments joined by single spaces (Linux), or the process's own    \
     command line after the program's name (Windows), as typed; without its first `skip` arguments (a quoted one   \
     counting as one on Windows). It is cut at 127 characters afterwards. */                                       \
  X(std::string, CommandTail, (int argc, char** argv, int skip))                                                   \
  /* Makes the directory the current one: 3 where it is missing, 5 where it may not be entered (and no other       \
     code). Where it fails on a name that the host took otherwise than `path` spells it (on Windows, the folder as \
     typed, which main's ANSI arguments may have lost), that name, in UTF-8, is the failure's host file. */        \
  X(HostResult, EnterDirectory, (const char* path))                                                                \
  X(std::string, ProgramPath, (const char* argv0))                                                                 \
  /* Breaks set BreakFlag from here on, until the process ends (those that the starter ignored stay ignored); a    \
     write to a pipe whose reader has gone, or past the file-size limit, fails with its code instead of ending the \
     process. */                                                                                                   \
  X(void, InstallBreakHandlers, ())                                                                                \
  /* Only the latter, for a program that prints a text and ends. */                                                \
  X(void, IgnoreBrokenPipe, ())                                                                                    \
  /* Ends the process with the status; it never returns. */                                                        \
  X(void, ExitProcess, (uint8_t status))

// The host's services as one table of functions that the program calls
// through, as SQLite's VFS: the back end's own table fills it (only
// platform/host/native.cpp knows that table), and a layer may stand in front
// of it (the fault tests, a look that keeps every change in memory) by
// pointing Vfs at a table of its own that calls on to the one it found,
// without knowing which back end is behind it.
struct Services {
#define MORALFIX_SERVICE_SLOT(Result, Name, Params) Result(*Name) Params;
  MORALFIX_HOST_SERVICES(MORALFIX_SERVICE_SLOT)
#undef MORALFIX_SERVICE_SLOT
};
extern const Services* Vfs;

// The end of the process, through the table: it never returns, whatever
// stands in front of the host.
[[noreturn]] inline void EndProcess(uint8_t status) {
  Vfs->ExitProcess(status);
  std::abort();
}

}  // namespace Host
