#include "platform/runtime/text_file.h"

#include <cstring>

#include "platform/runtime/console.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/runtime/number.h"
#include "platform/runtime/run_time.h"

namespace {

constexpr char CR = 13;
constexpr char LF = 10;
// The byte 26 ends the text; only the last 128 bytes of a file are looked
// at for it when appending, as DOS did.
constexpr int64_t AppendTail = 128;

void MustBeInput(TextFile& f, Place where) {
  CheckBreak();
  if (f.State == TextFile::Mode::Closed) FailFile(DosError::FileNotOpen, where, "read", f.Name, "the file is not open");
  if (f.State != TextFile::Mode::Input)
    FailFile(DosError::FileNotOpenForInput, where, "read", f.Name, "the file is open for writing");
}

void MustBeOutput(TextFile& f, Place where) {
  CheckBreak();
  if (f.State == TextFile::Mode::Closed)
    FailFile(DosError::FileNotOpen, where, "write", f.Name, "the file is not open");
  if (f.State != TextFile::Mode::Output)
    FailFile(DosError::FileNotOpenForOutput, where, "write", f.Name, "the file is open for reading");
}

// The next byte without taking it; false at the end of the file.
bool Peek(TextFile& f, char& c, Place where) {
  if (f.Pos == f.End) {
    if (f.AtFileEnd) return false;
    CheckBreak();
    std::size_t got = 0;
    CheckFile(Host::Vfs->ReadAt(f.Handle, f.FilePosition, f.Buffer.get(), TextFile::BufferSize, got), where, "read",
              f.Name);
    f.FilePosition += static_cast<int64_t>(got);
    f.Pos = 0;
    f.End = got;
    if (got == 0) {
      f.AtFileEnd = true;
      return false;
    }
  }
  c = f.Buffer[f.Pos];
  return true;
}

// The next byte of the text; false at its end (the file's end or a 26).
bool PeekText(TextFile& f, char& c, Place where) { return Peek(f, c, where) && c != EndOfText; }

// Whether the file ends with the bytes given, compared a piece at a time.
bool EndsWith(const TextFile& f, int64_t size, const char* bytes, std::size_t count) {
  if (size < static_cast<int64_t>(count)) return false;
  char piece[512];
  for (std::size_t at = 0; at < count;) {
    std::size_t n = count - at < sizeof piece ? count - at : sizeof piece;
    std::size_t got = 0;
    int64_t from = size - static_cast<int64_t>(count - at);
    if (Host::Vfs->ReadAt(f.Handle, from, piece, n, got) != 0 || got != n || std::memcmp(piece, bytes + at, n) != 0)
      return false;
    at += n;
  }
  return true;
}

// A write that failed part of the way takes back the bytes it put, by
// cutting the file to where this write began; only while the file still
// ends with those very bytes (an append lands at the end as it is then), so
// that no line another writer appended since is lost. What fails here leaves
// the file as the failed write did: the failure that ends the run is the
// write's.
void TakeBack(const TextFile& f, std::size_t put) {
  int64_t size = 0;
  if (put == 0 || Host::Vfs->SizeOf(f.Handle, size) != 0 || !EndsWith(f, size, f.Buffer.get(), put)) return;
  static_cast<void>(Host::Vfs->Truncate(f.Handle, size - static_cast<int64_t>(put)));
}

void Flush(TextFile& f, Place where) {
  if (f.End == 0) return;
  std::size_t put = 0;
  HostResult code = Host::Vfs->WriteAt(f.Handle, f.FilePosition, f.Buffer.get(), f.End, put);
  if (code != 0 || put != f.End) TakeBack(f, put);
  CheckFile(code, where, "write", f.Name);
  f.FilePosition += static_cast<int64_t>(put);
  if (put != f.End) FailFile(DosError::DiskWriteError, where, "write", f.Name, "the disk is full");
  f.End = 0;
}

// Before an open: a file still open is closed first, as DOS did.
void PrepareOpen(TextFile& f, Place where) {
  if (!f.Assigned) FailFile(DosError::FileNotAssigned, where, "open", f.Name, "no name was given to the file");
  if (f.State != TextFile::Mode::Closed) Close(f, where);
  if (f.Buffer == nullptr) f.Buffer = std::make_unique_for_overwrite<char[]>(TextFile::BufferSize);
  f.Pos = f.End = 0;
  f.FilePosition = 0;
  f.AtFileEnd = false;
}

}  // namespace

void Assign(TextFile& f, std::string_view name) {
  f.Name = MakeFileName(name);
  f.Handle = -1;
  f.State = TextFile::Mode::Closed;
  f.Assigned = true;
}

void Reset(TextFile& f, Place where) {
  CheckBreak();
  PrepareOpen(f, where);
  CheckFile(Host::Vfs->OpenFile(f.Name.View(), Host::Access::Read, f.Handle), where, "open", f.Name);
  f.State = TextFile::Mode::Input;
}

void Rewrite(TextFile& f, Place where) {
  CheckBreak();
  PrepareOpen(f, where);
  CheckFile(Host::Vfs->CreateFile(f.Name.View(), f.Handle), where, "create", f.Name);
  f.State = TextFile::Mode::Output;
}

void Append(TextFile& f, Place where) {
  CheckBreak();
  PrepareOpen(f, where);
  CheckFile(Host::Vfs->OpenToAppend(f.Name.View(), f.Handle), where, "open", f.Name, " to append to it");
  f.State = TextFile::Mode::Output;
  int64_t size = 0;
  CheckFile(Host::Vfs->SizeOf(f.Handle, size), where, "find the size of", f.Name);
  // A file of 300 bytes is searched from 172 on; a 26 at index 100 of the tail makes the new size
  // 272, and writing goes on from there. A file shorter than the tail is searched from 0.
  int64_t tailStart = size > AppendTail ? size - AppendTail : 0;
  char tail[AppendTail];
  std::size_t got = 0;
  CheckFile(Host::Vfs->ReadAt(f.Handle, tailStart, tail, static_cast<std::size_t>(size - tailStart), got), where,
            "read", f.Name);
  if (const void* mark = std::memchr(tail, EndOfText, got)) {
    size = tailStart + (static_cast<const char*>(mark) - tail);
    CheckFile(Host::Vfs->Truncate(f.Handle, size), where, "cut the end of text from", f.Name);
  }
  f.FilePosition = size;
}

void Close(TextFile& f, Place where) {
  CheckBreak();
  if (f.State == TextFile::Mode::Closed)
    FailFile(DosError::FileNotOpen, where, "close", f.Name, "the file is not open");
  bool output = f.State == TextFile::Mode::Output;
  if (output) Flush(f, where);
  int handle = f.Handle;
  // The variable is marked closed before the host is asked, so that a close that fails does not
  // leave it holding the old handle.
  f.Handle = -1;
  f.State = TextFile::Mode::Closed;
  CheckFile(Host::Vfs->CloseFile(handle), where, "close", f.Name);
}

bool Eof(TextFile& f, Place where) {
  MustBeInput(f, where);
  char c;
  return !PeekText(f, c, where);
}

void ReadLine(TextFile& f, char* chars, uint8_t capacity, uint8_t& length, Place where) {
  MustBeInput(f, where);
  length = 0;
  char c;
  // The capacity is tested first, so a full line takes no further byte and SkipLine drops the
  // rest: with capacity 3, "abcde" CR LF gives "abc", and the next read starts after the LF.
  while (length < capacity && PeekText(f, c, where) && c != CR) {
    chars[length++] = c;
    ++f.Pos;
  }
  SkipLine(f, where);
}

void SkipLine(TextFile& f, Place where) {
  MustBeInput(f, where);
  char c;
  while (PeekText(f, c, where)) {
    // The rest of the block in one step, up to its first CR or 26.
    const char* from = f.Buffer.get() + f.Pos;
    std::size_t left = f.End - f.Pos;
    const char* cr = static_cast<const char*>(std::memchr(from, CR, left));
    const char* end = static_cast<const char*>(
        std::memchr(from, EndOfText, cr != nullptr ? static_cast<std::size_t>(cr - from) : left));
    if (end != nullptr) {
      f.Pos = static_cast<std::size_t>(end - f.Buffer.get());  // the text ends here
      return;
    }
    if (cr == nullptr) {
      f.Pos = f.End;
      continue;
    }
    f.Pos = static_cast<std::size_t>(cr - f.Buffer.get()) + 1;
    if (PeekText(f, c, where) && c == LF) ++f.Pos;
    return;
  }
}

char ReadChar(TextFile& f, Place where) {
  MustBeInput(f, where);
  char c;
  // Peek is used and not PeekText, so a 26 within the file is taken like any other byte and
  // reading can go on behind it.
  if (!Peek(f, c, where)) return EndOfText;
  ++f.Pos;
  return c;
}

int32_t ReadInteger(TextFile& f, Place where) {
  MustBeInput(f, where);
  char c;
  // The blanks before the number, the rest of a block at a time.
  while (PeekText(f, c, where) && static_cast<uint8_t>(c) <= 32) {
    // The scan stays within the bytes already read. It tests for 26 separately because 26 is
    // itself below 32 and would be skipped as a blank.
    std::size_t at = f.Pos;
    while (at < f.End && static_cast<uint8_t>(f.Buffer[at]) <= 32 && f.Buffer[at] != EndOfText) ++at;
    f.Pos = at;
  }
  char digits[32];
  std::size_t n = 0;
  // Of a longer run, the first 32 characters are converted and the others stay unread for the next
  // call.
  while (n < sizeof digits && PeekText(f, c, where) && static_cast<uint8_t>(c) > 32) {
    digits[n++] = c;
    ++f.Pos;
  }
  if (n == 0) return 0;  // the end of the text before any number
  std::optional<int32_t> value = ParseInteger(std::string_view(digits, n));
  if (!value) FailFile(DosError::InvalidNumericFormat, where, "read a number from", f.Name, "not a valid number");
  return *value;
}

void Write(TextFile& f, std::string_view text, Place where) {
  MustBeOutput(f, where);
  while (!text.empty()) {
    std::size_t room = TextFile::BufferSize - f.End;
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(f.Buffer.get() + f.End, text.data(), n);
    f.End += n;
    text.remove_prefix(n);
    if (f.End == TextFile::BufferSize) Flush(f, where);
  }
}

void WriteLine(TextFile& f, std::string_view text, Place where) {
  Write(f, text, where);
  Write(f, "\r\n", where);
}
