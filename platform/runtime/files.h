// Record files: DOS files of fixed-size records or blocks, opened, used and
// closed within one routine. Every failure ends the program at once with the
// operation's DOS code (RunError), naming the caller's place.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/place.h"

// Only the first Length characters are ever set or read.
struct FileName {
  char Text[MaxFileName + 1];
  uint8_t Length = 0;
  std::string_view View() const { return {Text, Length}; }
};
FileName MakeFileName(std::string_view name);

// How Reset opens a record file: read-write everywhere, switched to read-only
// just around the one open that must not need write access.
enum class OpenMode : uint8_t { ReadOnly = 0, ReadWrite = 2 };
extern OpenMode FileMode;

struct RecordFile {
  FileName Name;
  int Handle = -1;  // the host's handle while open
  uint16_t RecordSize = 128;
  int32_t Position = 0;  // in records
  bool Assigned = false;
  bool Writable = false;
};

// A failed operation on a file ends the program: it says what failed
// ("<action> <name><detail>", with the host's spelling of the name in
// parentheses when it differs) and why (the host's reason, or the one
// given), then ends as a run-time error with the code.
void CheckFile(const HostResult& code, Place where, std::string_view action, const FileName& name,
               std::string_view detail = {});
[[noreturn]] void FailFile(uint8_t code, Place where, std::string_view action, const FileName& name,
                           std::string_view why);

void Assign(RecordFile& f, std::string_view name);
// Opens an existing file (never creates it), with FileMode.
void Reset(RecordFile& f, uint16_t recordSize, Place where = Place::current());
void Seek(RecordFile& f, int32_t record, Place where = Place::current());
// Exactly count records, or error 100 (read) or 101 (write).
void BlockRead(RecordFile& f, void* buffer, uint16_t count, Place where = Place::current());
void BlockWrite(RecordFile& f, const void* buffer, uint16_t count, Place where = Place::current());
bool Eof(RecordFile& f, Place where = Place::current());
void Close(RecordFile& f, Place where = Place::current());

// Creates the new file of a data file's replacement, open for reading and
// writing: created afresh and exclusively, never through a link, beside the
// old file (beside its target, when the old file is a link), after removing
// one that a killed run left.
void RewriteReplacement(RecordFile& newFile, std::string_view oldName, uint16_t recordSize,
                        Place where = Place::current());
// Puts the finished new file in place of the old one so that the old name
// is never missing: the new file (open) is flushed to disk, given the old
// file's owner, group and permission bits, closed, and renamed over the old
// one in one step, and the directory is flushed. The old file keeps its
// spelling, a link stays a link; a read-only old file is refused with 5, as
// DOS refuses to delete it. A replacement that fails, here or before, leaves
// no new file behind.
void CloseAndReplace(RecordFile& newFile, std::string_view oldName, Place where = Place::current());
