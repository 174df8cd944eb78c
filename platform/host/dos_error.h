// DOS error codes, as the run time leaves them after a failed operation.
#pragma once

#include <cstdint>

namespace DosError {
inline constexpr uint8_t FileNotFound = 2;
inline constexpr uint8_t PathNotFound = 3;
inline constexpr uint8_t TooManyOpenFiles = 4;
inline constexpr uint8_t AccessDenied = 5;
inline constexpr uint8_t DiskReadError = 100;   // fewer bytes read than asked
inline constexpr uint8_t DiskWriteError = 101;  // fewer bytes written than asked
inline constexpr uint8_t FileNotAssigned = 102;
inline constexpr uint8_t FileNotOpen = 103;
inline constexpr uint8_t FileNotOpenForInput = 104;
inline constexpr uint8_t FileNotOpenForOutput = 105;
inline constexpr uint8_t InvalidNumericFormat = 106;
inline constexpr uint8_t WriteProtected = 150;
inline constexpr uint8_t WriteFault = 160;
inline constexpr uint8_t ReadFault = 161;
inline constexpr uint8_t GeneralFailure = 162;
inline constexpr uint8_t Break = 255;
}  // namespace DosError

// What a host error means to DOS. A missing file is 2, or 3 when a directory
// of the path is missing: the caller says which with pathMissing.
enum class HostOp : uint8_t { Read, Write, Other };
uint8_t DosErrorFromHost(int hostError, HostOp op, bool pathMissing = false);
