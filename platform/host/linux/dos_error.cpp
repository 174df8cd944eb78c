/*
 * Turns an errno value into a HostResult, pairing the DOS code picked by a switch with the
 * system's text for the error.
 */
#include "platform/host/dos_error.h"

#include <cerrno>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/native.h"

namespace {

uint8_t DosCodeOf(int hostError, HostOp op, bool pathMissing) {
  switch (hostError) {
    case 0: return 0;
    // ENOENT alone does not tell a missing file from a missing directory on the way to it, so the
    // caller says which.
    case ENOENT: return pathMissing ? DosError::PathNotFound : DosError::FileNotFound;
    case ENOTDIR:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE: return DosError::DiskWriteError;
    case EROFS: return DosError::WriteProtected;
    case EIO:
      return op == HostOp::Read    ? DosError::ReadFault
             : op == HostOp::Write ? DosError::WriteFault
                                   : DosError::GeneralFailure;
    default: return DosError::GeneralFailure;
  }
}

}  // namespace

// The host's own words for the error are its reason.
HostResult DosErrorFromHost(int hostError, HostOp op, bool pathMissing) {
  // For 0 the reason stays empty, since strerror has a text for success too.
  return HostResult(DosCodeOf(hostError, op, pathMissing), hostError != 0 ? std::strerror(hostError) : "");
}
