// DOS names on a POSIX directory: "\" as a separator, the first 79
// characters, and case-insensitive look-up.
#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

struct HostName {
  std::string Dir;   // "" for the current directory, else ending in "/"
  std::string Base;  // as the program spells it
  std::string Path() const { return Dir + Base; }
  const char* DirPath() const { return Dir.empty() ? "." : Dir.c_str(); }
};

HostName SplitName(std::string_view dosName);
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Errors that mean "no such entry" to DOS rather than a failed disk.
bool IsMissing(int hostError);

// The host path of an existing entry: the exact spelling, else the first
// other spelling in byte order; empty when there is none. The directory is
// read anew each time; nothing is cached. Returns 0 or a DOS code.
uint8_t ExistingPath(const HostName& name, std::string& path, struct stat* st = nullptr);
// Another spelling of the name in its directory, the first in byte order.
uint8_t FindOtherSpelling(const HostName& name, std::string& found);
