// DOS text file reading and writing.
#include "platform/runtime/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "support/temp_dir.h"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  TextFile F;

  // Leaves F open at the start of the content, so a test that calls this again closes F first.
  void Open(std::string_view content) {
    Dir.Write("IN.TXT", content);
    Assign(F, "IN.TXT");
    Reset(F);
  }
  // Every line until the end of the text, each read with the capacity.
  template <std::size_t N>
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    // The line is read before the end is tested, so an empty file still yields one empty line,
    // while a line end at the very end of the text adds no further line.
    do {
      ShortString<N> line;
      ReadLine(F, line);
      lines.emplace_back(line.View());
    } while (!Eof(F));
    return lines;
  }
};

struct LineCase {
  const char* Name;
  std::string Content;
  std::vector<std::string> Lines;
};

class TextLines : public TextFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextLines, SplitAsDosDoes) {
  Open(GetParam().Content);
  EXPECT_EQ(Lines<8>(), GetParam().Lines);
  Close(F);
}

// A CR ends a line and takes at most one LF with it, so in "a\r\n\nb" the second LF belongs to the
// next line. The mark, byte 26, ends the text wherever it stands: "tw" is the last line and
// "three" is never seen. With a capacity of 8, "0123456789ab" keeps "01234567" and drops "89ab"
// instead of giving it as the next line. BufferSize - 1 characters put the CR on the last byte of
// one block and its LF on the first of the next, so the reader must remember the CR across the
// refill.
INSTANTIATE_TEST_SUITE_P(
    Content, TextLines,
    ::testing::Values(
        LineCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}}, LineCase{"BareCr", "one\rtwo", {"one", "two"}},
        LineCase{"BareLfIsACharacter", "one\ntwo\r\nx", {"one\ntwo", "x"}},
        LineCase{"CrThenTwoLfs", "a\r\n\nb", {"a", "\nb"}},
        LineCase{"MarkInTheMiddleEndsTheText", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
        LineCase{"MarkAtTheEnd", "one\r\n\x1a", {"one"}},
        LineCase{"LongerThanTheCapacity", "0123456789ab\r\nnext", {"01234567", "next"}},
        LineCase{"EmptyFileReadsOneEmptyLine", "", {""}}, LineCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
        // Lines that the reader's blocks cut: skipped, never refused.
        LineCase{"LongLineOfSeveralBlocks",
                 std::string(3 * TextFile::BufferSize + 5, 'x') + "\r\nnext",
                 {"xxxxxxxx", "next"}},
        LineCase{"CrEndsOneBlockAndLfStartsTheNext",
                 std::string(TextFile::BufferSize - 1, 'x') + "\r\n\nnext",
                 {"xxxxxxxx", "\nnext"}},
        LineCase{
            "MarkInTheSecondBlockOfALine", std::string(TextFile::BufferSize + 10, 'x') + "\x1a\r\nrest", {"xxxxxxxx"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextFileTest, ReadingCharactersGivesEveryByteAnd26AtTheEnd) {
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  Open(std::string("\r\n\x1a\0z", 5));
  std::string got;
  // Seven reads of five bytes: the mark in the middle is handed out like any other byte and does
  // not stop the reading, and the two reads past the end give 26 each.
  for (int i = 0; i < 7; ++i) got += ReadChar(F);
  EXPECT_EQ(got, std::string("\r\n\x1a\0z\x1a\x1a", 7));
}

struct NumberCase {
  const char* Name;
  std::string Content;
  int32_t First;
  int32_t Second;  // after skipping the rest of the first line
};

class TextNumbers : public TextFileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TextNumbers, ReadStrictly) {
  Open(GetParam().Content);
  EXPECT_EQ(ReadInteger(F), GetParam().First);
  // ReadInteger leaves the rest of its line unread, so without this the second read of "12
  // monkeys" would meet "monkeys" and fail.
  SkipLine(F);
  EXPECT_EQ(ReadInteger(F), GetParam().Second);
}

// Hex digits fill all 32 bits, so $FFFFFFFF is -1, while a decimal number must fit the signed
// range. Control characters, zero bytes and line ends before a number are skipped as blanks,
// except the mark, which ends the text and gives 0. The mark and "12" are separate literals
// because "\x1a12" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Content, TextNumbers,
    ::testing::Values(NumberCase{"Plain", "12\r\n34\r\n", 12, 34}, NumberCase{"Signs", "-12\r\n+7", -12, 7},
                      NumberCase{"Hex", "$1f\r\n-$10", 31, -16},
                      NumberCase{"HexAllBits", "$FFFFFFFF\r\n$80000000", -1, INT32_MIN},
                      NumberCase{"RangeEnds", "2147483647\r\n-2147483648", INT32_MAX, INT32_MIN},
                      NumberCase{"ControlsAndBlankLinesBefore", " \t\x01\r\n\r\n  5 rest of line\r\n6", 5, 6},
                      NumberCase{"EndOfFileGivesZero", "", 0, 0},
                      NumberCase{"MarkEndsTheText",
                                 "\x1a"
                                 "12",
                                 0, 0},
                      NumberCase{"TextAfterTheNumberIsSkipped", "12 monkeys\r\n3", 12, 3},
                      // Blanks over several of the reader's blocks, and a mark among them.
                      NumberCase{"BlanksOfSeveralBlocks", std::string(2 * TextFile::BufferSize + 3, ' ') + "42\r\n7",
                                 42, 7},
                      NumberCase{"MarkAmongLongBlanks", std::string(TextFile::BufferSize + 3, '\0') + "\x1a 42", 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each text breaks one rule: a letter touching the digits, a sign or "$" without digits, one more
// than INT32_MAX, a hex number of 33 bits, a fraction, or far too many digits.
TEST_F(TextFileTest, TextThatIsNoNumberEndsWith106) {
  for (std::string bad :
       std::vector<std::string>{"12a", "a12", "-", "$", "2147483648", "$100000000", "1.5", std::string(33, '1')}) {
    Open(bad + "\r\n");
    // The read runs in a child process, so F is still open here and is closed before the next
    // round opens it again.
    EXPECT_EXIT(ReadInteger(F), ::testing::ExitedWithCode(106), "Runtime error 106 at ") << bad;
    Close(F);
  }
}

TEST_F(TextFileTest, WritingEndsLinesWithCrLfAndAppendCutsAtTheFirstMarkOfTheTail) {
  Assign(F, "OUT.TXT");
  Rewrite(F);
  WriteLine(F, "first");
  // Write adds no line end, so this and the next call make one line, "second".
  Write(F, "se");
  WriteLine(F, "cond");
  Close(F);
  EXPECT_EQ(Dir.Read("OUT.TXT"), "first\r\nsecond\r\n");

  // A mark 200 bytes from the end is kept; the first one in the last 128 cuts.
  std::string log = std::string(100, 'a') + "\x1a" + std::string(199, 'b') +
                    "\x1a"
                    "cc\x1a"
                    "d";
  // The log is 305 bytes long, so its last 128 begin at offset 177. The mark at offset 100 lies
  // before them and stays; of those at 300 and 303 the first wins, and the new line starts at 300.
  Dir.Write("LOG.TXT", log);
  Assign(F, "LOG.TXT");
  Append(F);
  WriteLine(F, "new");
  Close(F);
  EXPECT_EQ(Dir.Read("LOG.TXT"), std::string(100, 'a') + "\x1a" + std::string(199, 'b') + "new\r\n");
}

TEST_F(TextFileTest, AppendingToAReadOnlyOrMissingFileFails) {
  Dir.Write("RO.TXT", "x");
  Dir.MakeReadOnly("RO.TXT");
  Assign(F, "RO.TXT");
  // The codes are those of DOS: 5 for access denied, 2 for a file not found, 3 for a path not
  // found. Append creates no missing file.
  EXPECT_EXIT(Append(F), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  Assign(F, "NONE.TXT");
  EXPECT_EXIT(Append(F), ::testing::ExitedWithCode(2), "Runtime error 002 at ");
  Assign(F, "NODIR/NONE.TXT");
  EXPECT_EXIT(Reset(F), ::testing::ExitedWithCode(3), "Runtime error 003 at ");
}

// A write that fails part of the way, as one past a file-size limit does:
// half its bytes land (at the file's end, for an append), then another
// writer may append a line of its own, then the write fails.
const Host::Services* Behind;
// HalfThenFull is called as a plain function and can carry no state, so each case reaches it
// through these globals.
std::string OtherWritersLine;
std::filesystem::path Written;

// The half goes through the real services kept in Behind, and put keeps the count they stored, so
// the caller learns both that the write failed and how many bytes landed.
HostResult HalfThenFull(Host::Handle h, int64_t at, const void* buffer, std::size_t count, std::size_t& put) {
  if (HostResult code = Behind->WriteAt(h, at, buffer, count / 2, put); code != 0) return code;
  if (!OtherWritersLine.empty()) std::ofstream(Written, std::ios::binary | std::ios::app) << OtherWritersLine;
  return Failure(DosError::DiskWriteError, "File too large");
}

struct CutShortCase {
  const char* Name;
  bool Append;
  std::string Before, Other, After;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.Name; }

class WriteCutShort : public ::testing::TestWithParam<CutShortCase> {};

// A Windows death test runs the test again in a process of its own, which
// makes a temporary directory of its own: the file lies in a directory of
// the case's name, the same in both processes.
TEST_P(WriteCutShort, TakesBackItsBytesWhereTheFileStillEndsWithThem) {
  const CutShortCase& c = GetParam();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("moralfix-cut-short-" + std::string(c.Name));
  // Clears what an interrupted earlier run may have left under the same fixed name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Written = dir / "LOG.TXT";
  if (c.Append) std::ofstream(Written, std::ios::binary) << c.Before;
  OtherWritersLine = c.Other;
  // The services are replaced only in the child process, which ends inside this block while layer
  // still exists, so Host::Vfs needs no restoring. Behind is set before the swap; otherwise
  // HalfThenFull would call itself.
  EXPECT_EXIT(
      {
        CurrentDirectory cwd{dir};
        Behind = Host::Vfs;
        Host::Services layer = *Host::Vfs;
        layer.WriteAt = HalfThenFull;
        Host::Vfs = &layer;
        TextFile f;
        Assign(f, "LOG.TXT");
        if (c.Append) Append(f);
        else Rewrite(f);
        WriteLine(f, "DEBUG STARTED (Jan 03 15:00:00)");
        Close(f);
      },
      ::testing::ExitedWithCode(101), "Runtime error 101 at ");
  std::ifstream in(Written, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.After);
  // Windows does not delete a file that is still open this way, so the stream is closed first.
  in.close();
  std::filesystem::remove_all(dir);
}

// The line and its CR LF make 33 bytes, so 16 land: "DEBUG STARTED (J". In the case with a mark,
// Append has already cut the mark and "junk", and taking back the half line returns to that cut,
// not to the file's first length.
INSTANTIATE_TEST_SUITE_P(Writes, WriteCutShort,
                         ::testing::Values(CutShortCase{"AppendLeavesTheFileAsItWas", true, "old\r\n", "", "old\r\n"},
                                           CutShortCase{"AppendAfterAMarkLeavesTheCut", true,
                                                        "old\r\n\x1a"
                                                        "junk",
                                                        "", "old\r\n"},
                                           CutShortCase{"CreatedFileIsLeftEmpty", false, "", "", ""},
                                           // Cut back, the other writer's line would go too: the
                                           // half line stays before it.
                                           CutShortCase{"AnotherWritersLineIsKept", true, "old\r\n", "other\r\n",
                                                        "old\r\nDEBUG STARTED (Jother\r\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
