// Game files behind symbolic links (data kept on another disk): a link is
// followed to the end of its chain, and only when it belongs to the run's
// user, the game directory's owner or root; what the program creates or
// replaces through a link is made at the link's target, and the link stays.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/host/linux/host_names.h"

namespace Host {

// Follows the link at linkPath, and the links it leads to, to the first
// entry that is no link (File; it may be missing). 5 for a link that may not
// be followed, 3 for a loop, with the reason noted.
uint8_t FollowLinks(const char* linkPath, std::string& file);

// Opens an entry as open() would (flags without O_CREAT), a link at the file
// it leads to and only where it may be followed. A host failure gives -1 in
// fd and errno, for the caller's own account of it; a refused link a code.
uint8_t OpenEntry(const char* path, int flags, int& fd);

// What a game file's name stands for: its entry in the directory (Entry,
// empty when there is none), whether that is a link, and the file that
// opening or creating the name reaches (File: the entry, the end of the
// link's chain, or the name itself when there is no entry), with its status
// when it exists.
struct GameFile {
  HostPath Entry;
  bool Link = false;
  std::string File;
  bool Exists = false;
  struct stat Status {};
};
uint8_t FindGameFile(const HostName& name, GameFile& file);

// The mode of a file the program creates: read and write for its owner, and
// the group's and others' read and write bits of the game's planet file,
// else of its user file, else of 0666 less the umask, so that whoever may
// write the game's files may write it.
uint8_t NewFileMode(mode_t& mode);

}  // namespace Host
