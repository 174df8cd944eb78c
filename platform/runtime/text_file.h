// DOS text files: lines ended by CR LF, the byte 26 ending the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/runtime/files.h"
#include "platform/runtime/place.h"
#include "platform/runtime/short_string.h"

inline constexpr char EndOfText = 26;

struct TextFile {
  enum class Mode : uint8_t { Closed, Input, Output };
  FileName Name;
  int Handle = -1;
  Mode State = Mode::Closed;
  bool Assigned = false;
  // Input: bytes read from the file and not yet taken. Output: bytes not yet
  // written out. Read in blocks of 64 KiB, with a look at the break before
  // each: a long line or a long run of blanks costs its size at the disk's
  // speed, and a break ends it within a second. The buffer is on the heap,
  // made at the first open, so that a routine with a text file takes no
  // more than a few hundred bytes of the stack.
  static constexpr std::size_t BufferSize = 64 * 1024;
  std::unique_ptr<char[]> Buffer;
  std::size_t Pos = 0;
  std::size_t End = 0;
  int64_t FilePosition = 0;  // where the next host read or write goes
  bool AtFileEnd = false;    // input: the host has no more bytes
};

void Assign(TextFile& f, std::string_view name);
// Opens an existing file for reading, read-only.
void Reset(TextFile& f, Place where = Place::current());
// Creates the file, or empties an existing one, for writing.
void Rewrite(TextFile& f, Place where = Place::current());
// Opens an existing file for writing at its end; a byte 26 among its last 128
// bytes cuts the file at the first such byte first.
void Append(TextFile& f, Place where = Place::current());
void Close(TextFile& f, Place where = Place::current());

// True at the end of the file or before a byte 26.
bool Eof(TextFile& f, Place where = Place::current());
// A line into a text of the given capacity (up to CR, 26 or the capacity),
// then past the next CR and one LF right after it. A bare LF is an ordinary
// character.
void ReadLine(TextFile& f, char* chars, uint8_t capacity, uint8_t& length, Place where = Place::current());
template <std::size_t N>
void ReadLine(TextFile& f, ShortString<N>& line, Place where = Place::current()) {
  ReadLine(f, line.Chars, static_cast<uint8_t>(N), line.Length, where);
}
// Skips past the next CR and one LF right after it.
void SkipLine(TextFile& f, Place where = Place::current());
// The next byte; 26 at the end of the file.
char ReadChar(TextFile& f, Place where = Place::current());
// Skips characters 0..32, then converts the run of characters above 32 (at
// most 32) strictly: 106 for text that is no number, 0 at the end of the file.
int32_t ReadInteger(TextFile& f, Place where = Place::current());

// A write that fails part of the way, here or at the close, takes back what
// it put where the file still ends with those bytes (another writer may
// append to the same file), so that the file keeps whole lines.
void Write(TextFile& f, std::string_view text, Place where = Place::current());
// The text, then CR LF.
void WriteLine(TextFile& f, std::string_view text, Place where = Place::current());
