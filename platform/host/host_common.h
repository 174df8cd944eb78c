// The rules that every host's back end follows alike, stated once: which
// names are patterns, how DOS patterns match, which files may not be
// written, which code a missing file gets, and which entries a search mask
// lets through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/dos_error.h"

// A back end returns a failure only with its reason, so that the line that
// says what failed always has its why: through Failure for a refusal by the
// program's own rule, or through DosErrorFromHost (LastDosError on Windows)
// for the host's error in the host's own words. Its services' result type,
// HostResult (platform/host/dos_error.h), can be made by nothing else.
//
// Failure notes the reason and gives back the code.
HostResult Failure(uint8_t code, std::string_view reason);

// A name with "*" or "?" in it is a pattern, never one file.
bool HasWildcards(std::string_view name);

// DOS wildcard matching of one host name against a pattern (no path):
// pattern and name split at their last dot into name and extension; in each
// part "*" matches the rest and "?" one character or the end, every other
// character itself regardless of case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// A directory is no file, and a read-only file is not written: both are
// refused with 5 (access denied), with the reason noted; 0 lets the write go
// on.
HostResult RefuseForWriting(bool directory, bool readOnly);

// A missing file is 2 (file not found), or 3 (path not found) when the name
// has a directory part that is not there as a directory; the reason noted.
HostResult MissingFileCode(bool hasDirectoryPart, bool directoryPresent);

// A wait for messages: "60 s", or "300 ms" below a second or between them.
std::string WaitText(uint32_t milliseconds);

// As on DOS, a search finds hidden and system files and directories only
// when its attribute mask asks for them; every other entry is found.
bool FoundUnderMask(uint8_t attr, uint8_t attrMask);
