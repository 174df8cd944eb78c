/*
 * Moves fixed-size records between memory and host files, keeping the position in the RecordFile
 * and giving the host a byte offset with each transfer. A record is assigned a name, opened by
 * Reset or RewriteReplacement, used, and then ended by Close or CloseAndReplace. Failures go
 * through CheckFile or FailFile, which say what went wrong and end the run, so the code after such
 * a call can count on success.
 */
#include "platform/runtime/files.h"

#include <string>

#include "platform/runtime/console.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

OpenMode FileMode = OpenMode::ReadWrite;

namespace {

// The detail brings its own leading space: "open", "a.dat", host name "A.DAT" and " for writing"
// give "open a.dat (A.DAT) for writing".
void SayFileFailed(std::string_view action, const FileName& name, std::string_view hostFile, std::string_view detail,
                   std::string_view why) {
  std::string what(action);
  what += ' ';
  what += name.View();
  if (!hostFile.empty() && hostFile != name.View()) {
    what += " (";
    what += ShortenedName(hostFile);
    what += ')';
  }
  what += detail;
  SayWhatFailed(what, why);
}

// Looks for a break before it tests the handle, so the operations that begin here need no break
// check of their own for that.
void MustBeOpen(const RecordFile& f, std::string_view action, Place where) {
  CheckBreak();
  if (f.Handle < 0) FailFile(DosError::FileNotOpen, where, action, f.Name, "the file is not open");
}

// The product is taken in 64 bits: record 20000000 of 128 bytes starts at byte 2560000000, beyond
// a 32-bit int.
int64_t ByteOffset(const RecordFile& f, int64_t record) { return record * f.RecordSize; }

// A record read short names the record, counted from 1, and the file's size,
// so that a sysop sees how far the file reaches.
std::string ShortReadReason(const RecordFile& f, uint16_t count, int32_t record) {
  int64_t size = 0;
  // Only a read of one record can name it directly from the starting position. If the size cannot
  // be had, the general reason serves, as the short read is the failure to report.
  if (count != 1 || Host::Vfs->SizeOf(f.Handle, size) != 0) return "the file ends before the record";
  return "record " + std::to_string(record + 1) + " ends past the end of the file (" + std::to_string(size) + " bytes)";
}

int32_t FilePos(RecordFile& f, Place where) {
  MustBeOpen(f, "find the position in", where);
  return f.Position;
}

}  // namespace

void CheckFile(const HostResult& code, Place where, std::string_view action, const FileName& name,
               std::string_view detail) {
  if (code == 0) return;
  SayFileFailed(action, name, code.File(), detail, code.FullReason());
  RunError(code, where);
}

void FailFile(uint8_t code, Place where, std::string_view action, const FileName& name, std::string_view why) {
  SayFileFailed(action, name, {}, {}, why);
  RunError(code, where);
}

// A longer name is cut without an error. No terminator is written, so the text must be read
// through View.
FileName MakeFileName(std::string_view name) {
  FileName n;
  name = name.substr(0, MaxFileName);
  name.copy(n.Text, name.size());
  n.Length = static_cast<uint8_t>(name.size());
  return n;
}

// As a fresh record, without clearing the name's unused characters: the
// planet loop assigns a name two hundred times.
void Assign(RecordFile& f, std::string_view name) {
  // The old handle is overwritten below, not closed, so a file still open must be closed before it
  // is assigned again.
  name = name.substr(0, MaxFileName);
  name.copy(f.Name.Text, name.size());
  f.Name.Length = static_cast<uint8_t>(name.size());
  f.Handle = -1;
  f.RecordSize = 128;
  f.Position = 0;
  f.Assigned = true;
  f.Writable = false;
}

void Reset(RecordFile& f, uint16_t recordSize, Place where) {
  CheckBreak();
  if (!f.Assigned) FailFile(DosError::FileNotAssigned, where, "open", f.Name, "no name was given to the file");
  if (f.Handle >= 0) Close(f, where);
  // FileMode counts only at this moment; changing it later does not alter what an open file
  // allows.
  f.Writable = FileMode != OpenMode::ReadOnly;
  CheckFile(Host::Vfs->OpenFile(f.Name.View(), f.Writable ? Host::Access::Write : Host::Access::Read, f.Handle), where,
            "open", f.Name, f.Writable ? " for writing" : "");
  // Must not be zero, since the transfers and the end test divide by it.
  f.RecordSize = recordSize;
  f.Position = 0;
}

void Seek(RecordFile& f, int32_t record, Place where) {
  MustBeOpen(f, "seek in", where);
  // No host call and no range check: a position past the end shows up only at the next read, or as
  // Eof.
  f.Position = record;
}

void BlockRead(RecordFile& f, void* buffer, uint16_t count, Place where) {
  MustBeOpen(f, "read", where);
  // Widened before multiplying, since two 16-bit values would multiply as int and could overflow
  // it.
  std::size_t want = static_cast<std::size_t>(count) * f.RecordSize;
  std::size_t got = 0;
  CheckFile(Host::Vfs->ReadAt(f.Handle, ByteOffset(f, f.Position), buffer, want, got), where, "read", f.Name);
  // Kept for the message, because the position moves on before the shortfall is reported.
  int32_t first = f.Position;
  // Counts whole records only: 300 bytes of a wanted 384, at 128 each, move the position by 2
  // before the run ends.
  f.Position += static_cast<int32_t>(got / f.RecordSize);
  if (got != want) FailFile(DosError::DiskReadError, where, "read", f.Name, ShortReadReason(f, count, first));
}

void BlockWrite(RecordFile& f, const void* buffer, uint16_t count, Place where) {
  MustBeOpen(f, "write", where);
  if (!f.Writable) FailFile(DosError::AccessDenied, where, "write", f.Name, "the file is open for reading only");
  std::size_t want = static_cast<std::size_t>(count) * f.RecordSize;
  std::size_t put = 0;
  CheckFile(Host::Vfs->WriteAt(f.Handle, ByteOffset(f, f.Position), buffer, want, put), where, "write", f.Name);
  f.Position += static_cast<int32_t>(put / f.RecordSize);
  // The host reported no error yet wrote less than asked, which is taken as a full disk.
  if (put != want) FailFile(DosError::DiskWriteError, where, "write", f.Name, "the disk is full");
}

namespace {
// The file's whole records, in 64 bits for the end test: a file of more
// than 2^31 records must not end at once.
int64_t RecordsIn(RecordFile& f, Place where) {
  MustBeOpen(f, "find the size of", where);
  int64_t bytes = 0;
  CheckFile(Host::Vfs->SizeOf(f.Handle, bytes), where, "find the size of", f.Name);
  // A partial record at the end does not count: 300 bytes at 128 each hold 2 records, so position
  // 2 is already the end.
  return bytes / f.RecordSize;
}
}  // namespace

bool Eof(RecordFile& f, Place where) { return FilePos(f, where) >= RecordsIn(f, where); }

void Close(RecordFile& f, Place where) {
  MustBeOpen(f, "close", where);
  int handle = f.Handle;
  // Forgotten before the host closes it, so that the record counts as closed even when closing
  // fails.
  f.Handle = -1;
  CheckFile(Host::Vfs->CloseFile(handle), where, "close", f.Name);
}

void RewriteReplacement(RecordFile& newFile, std::string_view oldName, uint16_t recordSize, Place where) {
  CheckBreak();
  if (!newFile.Assigned)
    FailFile(DosError::FileNotAssigned, where, "create", newFile.Name, "no name was given to the file");
  if (newFile.Handle >= 0) Close(newFile, where);
  CheckFile(Host::Vfs->CreateReplacement(newFile.Name.View(), oldName, newFile.Handle), where, "create", newFile.Name,
            std::string(" to replace ") + std::string(oldName));
  // Set whatever FileMode says, as a replacement is made to be written.
  newFile.Writable = true;
  newFile.RecordSize = recordSize;
  newFile.Position = 0;
}

void CloseAndReplace(RecordFile& newFile, std::string_view oldName, Place where) {
  MustBeOpen(newFile, "replace a file with", where);
  // The last look for a break before the host starts putting the new file in place.
  CheckBreak();
  int handle = newFile.Handle;
  newFile.Handle = -1;
  // The host gets only the handle, so the file to be replaced is the one named to
  // RewriteReplacement; oldName serves just the message here. The handle is used up, and a later
  // Close would fail as not open.
  CheckFile(Host::Vfs->FinishReplacement(handle), where, "replace", MakeFileName(oldName),
            std::string(" with ") + std::string(newFile.Name.View()));
}
