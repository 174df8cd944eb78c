// The DOS text reader on any bytes: lines of every capacity, characters and
// numbers. Only a bad number may end the run (106).
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "platform/runtime/text_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteFile("IN.TXT", input);
  TextFile f;
  Assign(f, "IN.TXT");

  // Lines: every read moves on, so the text ends within size + 1 reads.
  uint8_t capacity = size > 0 ? static_cast<uint8_t>(1 + data[0] % 255) : 255;
  Reset(f);
  std::size_t reads = 0;
  do {
    char line[255];
    uint8_t length = 0;
    ReadLine(f, line, capacity, length);
    if (length > capacity) abort();
    if (++reads > size + 1) abort();
  } while (!Eof(f));
  Close(f);

  // Characters: the file's bytes, then 26.
  Reset(f);
  for (std::size_t i = 0; i < size + 3; ++i)
    if (ReadChar(f) != (i < size ? input[i] : EndOfText)) abort();
  Close(f);

  // Numbers, a line at a time.
  Reset(f);
  ProgramEnded ended{};
  bool endedRun = RunEndingAllowed(
      [&] {
        for (std::size_t i = 0; i <= size && !Eof(f); ++i) {
          ReadInteger(f);
          SkipLine(f);
        }
        Close(f);
      },
      ended);
  if (endedRun && !(ended.Error && ended.Status == 106)) abort();
  return 0;
}
