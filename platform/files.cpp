/*
 * Reads and writes files in fixed-size records over the host's byte-level calls. Assign gives a
 * file its name, Reset or Rewrite opens it and sets the record size, and the transfers then work
 * from Position, which is kept here in records and turned into a byte offset for each host call.
 * Failure codes go to RunError with the caller's place.
 */
#include "platform/files.h"

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host.h"
#include "platform/run_time.h"

// Read by Reset at each open; Rewrite ignores it and makes the file writable.
OpenMode FileMode = OpenMode::ReadWrite;

namespace {

void Check(uint8_t code, Place where) {
  if (code != 0) RunError(code, where);
}

void MustBeOpen(const RecordFile& f, Place where) {
  CheckBreak();
  if (f.Handle < 0) RunError(DosError::FileNotOpen, where);
}

// The product is 64-bit: record 40000 of 65535 bytes starts at 2621400000, past the int32_t range.
int64_t ByteOffset(const RecordFile& f, int64_t record) { return record * f.RecordSize; }

int32_t FilePos(RecordFile& f, Place where) {
  MustBeOpen(f, where);
  return f.Position;
}

}  // namespace

FileName MakeFileName(std::string_view name) {
  FileName n;
  // The cut keeps the copy and the one-byte length within MaxFileName.
  name = name.substr(0, MaxFileName);
  name.copy(n.Text, name.size());
  n.Length = static_cast<uint8_t>(name.size());
  return n;
}

void Assign(RecordFile& f, std::string_view name) {
  f = RecordFile{};
  f.Name = MakeFileName(name);
  f.Assigned = true;
}

void Reset(RecordFile& f, uint16_t recordSize, Place where) {
  CheckBreak();
  if (!f.Assigned) RunError(DosError::FileNotAssigned, where);
  if (f.Handle >= 0) Close(f, where);
  f.Writable = FileMode != OpenMode::ReadOnly;
  Check(Host::OpenFile(f.Name.View(), f.Writable, f.Handle), where);
  f.RecordSize = recordSize;
  f.Position = 0;
}

void Rewrite(RecordFile& f, uint16_t recordSize, Place where) {
  CheckBreak();
  if (!f.Assigned) RunError(DosError::FileNotAssigned, where);
  if (f.Handle >= 0) Close(f, where);
  Check(Host::CreateFile(f.Name.View(), f.Handle), where);
  f.Writable = true;
  f.RecordSize = recordSize;
  f.Position = 0;
}

void Seek(RecordFile& f, int32_t record, Place where) {
  MustBeOpen(f, where);
  f.Position = record;
}

void BlockRead(RecordFile& f, void* buffer, uint16_t count, Place where) {
  MustBeOpen(f, where);
  std::size_t want = static_cast<std::size_t>(count) * f.RecordSize;
  std::size_t got = 0;
  Check(Host::ReadAt(f.Handle, ByteOffset(f, f.Position), buffer, want, got), where);
  // Only whole records move the position, and they do so before the short read is reported: with
  // 128-byte records, 300 bytes got of 512 wanted advance it by 2. RecordSize must not be zero
  // here.
  f.Position += static_cast<int32_t>(got / f.RecordSize);
  if (got != want) RunError(DosError::DiskReadError, where);
}

void BlockWrite(RecordFile& f, const void* buffer, uint16_t count, Place where) {
  MustBeOpen(f, where);
  if (!f.Writable) RunError(DosError::AccessDenied, where);
  std::size_t want = static_cast<std::size_t>(count) * f.RecordSize;
  std::size_t put = 0;
  Check(Host::WriteAt(f.Handle, ByteOffset(f, f.Position), buffer, want, put), where);
  f.Position += static_cast<int32_t>(put / f.RecordSize);
  if (put != want) RunError(DosError::DiskWriteError, where);
}

int32_t FileSize(RecordFile& f, Place where) {
  MustBeOpen(f, where);
  int64_t bytes = 0;
  Check(Host::SizeOf(f.Handle, bytes), where);
  // A partial record at the end is not counted, so 300 bytes in 128-byte records give 2, and Eof
  // is true from position 2 on.
  return static_cast<int32_t>(bytes / f.RecordSize);
}

bool Eof(RecordFile& f, Place where) { return FilePos(f, where) >= FileSize(f, where); }

void Close(RecordFile& f, Place where) {
  MustBeOpen(f, where);
  int handle = f.Handle;
  // Marked closed before the host call, so that a failing close leaves no stale handle behind.
  f.Handle = -1;
  Check(Host::CloseFile(handle), where);
}

void Erase(RecordFile& f, Place where) {
  CheckBreak();
  if (!f.Assigned) RunError(DosError::FileNotAssigned, where);
  Check(Host::DeleteFile(f.Name.View()), where);
}

void CloseAndReplace(RecordFile& newFile, std::string_view oldName, Place where) {
  MustBeOpen(newFile, where);
  // Flushing needs the handle, so it comes before Close; the new contents reach the disk before
  // they take the old name.
  Check(Host::Sync(newFile.Handle), where);
  Close(newFile, where);
  CheckBreak();
  Check(Host::ReplaceFile(newFile.Name.View(), oldName), where);
}
