// Whether this run holds the game directory's lock.
#pragma once

namespace Host {

// True once the run holds the lock, until it ends; false where the file
// system cannot lock, so that runs at once do not take turns.
bool HoldsDirectoryLock();

}  // namespace Host
