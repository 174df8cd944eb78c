// Who the run is: the user it works as (the game's owner, for a root run in
// a game of another user's), and the users that links may belong to.
#pragma once

#include <sys/types.h>

#include <string>

namespace Host {

// The user whose rights the run works with from the switch of user on.
uid_t RunUser();
// A user's name from /etc/passwd, or its number where it has none.
std::string UserName(uid_t user);
// A link is followed only when it belongs to the run's user, to the game
// directory's owner or to root, much as the kernel's protected_symlinks
// rules links in sticky directories: anyone else who may write the game
// directory could make the run write through it wherever the run may.
bool MayFollowLinkOf(uid_t owner);

}  // namespace Host
