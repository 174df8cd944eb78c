// DOS error codes, as the run time leaves them after a failed operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Every code the program names, once: its number, its name in the code and
// its meaning in the line that says how a run ended. The names and the
// meanings are both made from this list, so that they cannot part. Break is
// the program's own status, not DOS's, and has no meaning of its own.
#define MORALFIX_DOS_ERRORS(X)                                                    \
  X(2, FileNotFound, "file not found")                                            \
  X(3, PathNotFound, "path not found")                                            \
  X(4, TooManyOpenFiles, "too many open files")                                   \
  X(5, AccessDenied, "access denied")                                             \
  X(100, DiskReadError, "disk read error")   /* fewer bytes read than asked */    \
  X(101, DiskWriteError, "disk write error") /* fewer bytes written than asked */ \
  X(102, FileNotAssigned, "file not assigned")                                    \
  X(103, FileNotOpen, "file not open")                                            \
  X(104, FileNotOpenForInput, "file not open for input")                          \
  X(105, FileNotOpenForOutput, "file not open for output")                        \
  X(106, InvalidNumericFormat, "invalid numeric format")                          \
  X(150, WriteProtected, "disk is write-protected")                               \
  X(152, DriveNotReady, "drive not ready")                                        \
  X(160, WriteFault, "device write fault")                                        \
  X(161, ReadFault, "device read fault")                                          \
  X(162, GeneralFailure, "hardware failure")                                      \
  X(255, Break, "")

namespace DosError {

#define MORALFIX_DOS_ERROR_NAME(number, name, meaning) inline constexpr uint8_t name = number;
MORALFIX_DOS_ERRORS(MORALFIX_DOS_ERROR_NAME)
#undef MORALFIX_DOS_ERROR_NAME

// What a code means, or "" for a code without a meaning in the list. (Two
// rows of one number would be two equal case labels, which do not compile.)
constexpr std::string_view Meaning(uint8_t code) {
  switch (code) {
#define MORALFIX_DOS_ERROR_MEANING(number, name, meaning) \
  case number: return meaning;
    MORALFIX_DOS_ERRORS(MORALFIX_DOS_ERROR_MEANING)
#undef MORALFIX_DOS_ERROR_MEANING
    default: return {};
  }
}

}  // namespace DosError

enum class HostOp : uint8_t { Read, Write, Other };

// What a host service gives back, through the back ends and every layer in
// front of them alike: 0, or a DOS code with its reason, the host file the
// call was about (where the host spells it otherwise than the program names
// it) and, apart, the folder on the way where it failed. Only Failure
// (platform/host/host_common.h) and DosErrorFromHost make a failure, so that
// none comes without its why: `return 0;` is the one success, and no other
// number, nor a code held in a plain integer, converts to one. It reads as
// its code wherever one is compared; no global holds the last failure.
class [[nodiscard]] HostResult {
  struct Zero;
  // What only a failure has, made only for one, so that a success costs
  // no more than its code.
  struct Detail {
    std::string Why, HostFile, On;
  };

 public:
  HostResult() = default;
  // The literal 0 alone (a null pointer constant): success.
  HostResult(Zero*) {}
  HostResult(const HostResult& other)
      : Code(other.Code), More(other.More ? std::make_unique<Detail>(*other.More) : nullptr) {}
  HostResult(HostResult&&) = default;
  HostResult& operator=(const HostResult& other) { return *this = HostResult(other); }
  HostResult& operator=(HostResult&&) = default;
  operator uint8_t() const { return Code; }
  const std::string& Reason() const { return More ? More->Why : None(); }
  const std::string& File() const { return More ? More->HostFile : None(); }
  const std::string& Where() const { return More ? More->On : None(); }
  // The reason as the line gives it: after the folder where it failed.
  std::string FullReason() const { return Where().empty() ? Reason() : Where() + ": " + Reason(); }
  // The host file the call was about, for the line that says what failed;
  // empty for the name as the program gives it. A success has none.
  HostResult& About(std::string_view file) {
    if (More) More->HostFile.assign(file);
    return *this;
  }
  // The folder on the way where a walk failed.
  HostResult& At(std::string_view folder) {
    if (More) More->On.assign(folder);
    return *this;
  }

 private:
  HostResult(uint8_t code, std::string_view why)
      : Code(code), More(code != 0 ? std::make_unique<Detail>(Detail{std::string(why), {}, {}}) : nullptr) {}
  static const std::string& None() {
    static const std::string none;
    return none;
  }
  uint8_t Code = 0;
  std::unique_ptr<Detail> More;
  friend HostResult Failure(uint8_t code, std::string_view reason);
  friend HostResult DosErrorFromHost(int hostError, HostOp op, bool pathMissing);
};

// What a host error means to DOS, with the host's words for it as the
// reason. A missing file is 2, or 3 when a directory of the path is
// missing: the caller says which with pathMissing.
HostResult DosErrorFromHost(int hostError, HostOp op, bool pathMissing = false);
