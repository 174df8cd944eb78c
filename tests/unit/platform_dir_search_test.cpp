// The directory search, and the file queries built on it.
#include "platform/runtime/dir_search.h"
#include "platform/host/host_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

#include "support/temp_dir.h"
#include "util/beep.h"
#include "util/file_query.h"

namespace {

struct WildcardCase {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, FollowDosRules) {
  EXPECT_EQ(WildcardMatch(GetParam().Pattern, GetParam().Name), GetParam().Matches)
      << GetParam().Pattern << " against " << GetParam().Name;
}

// A star takes the rest of its own part only, so what follows it there is ignored ("ab*xyz" takes
// "abcdef") and a lone "*" refuses a name with an extension. A question mark at the end of a part
// may stand for nothing, as in "MAP-.VT". Names longer than 8.3 are compared whole. "{" and "["
// differ by 0x20, just as small and capital letters do, so folding case by that bit alone would
// wrongly join them.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcards,
    ::testing::Values(WildcardCase{"PLANETS.VT", "planets.vt", true}, WildcardCase{"PLANETS.VT", "PLANETS.VTX", false},
                      WildcardCase{"PLANETS.VT", "planets.vt.bak", false}, WildcardCase{"*.VT", "users.vt", true},
                      WildcardCase{"*.VT", "users.dat", false}, WildcardCase{"*", "README", true},
                      WildcardCase{"*", "readme.txt", false}, WildcardCase{"*.*", "readme.txt", true},
                      WildcardCase{"*.*", "README", true}, WildcardCase{"MAP-?.VT", "map-c.vt", true},
                      WildcardCase{"MAP-?.VT", "MAP-.VT", true}, WildcardCase{"MAP-?.VT", "MAP-AB.VT", false},
                      WildcardCase{"P*.V?", "planets.v", true},
                      WildcardCase{"VERYLONGNAME.TEXT", "verylongname.text", true},
                      WildcardCase{"ab*xyz.vt", "abcdef.vt", true}, WildcardCase{"{.VT", "[.VT", false}));

class DirSearchTest : public ::testing::Test {
 protected:
  // Must stay declared before Cwd, whose initializer reads Dir.Path; members are built in order of
  // declaration.
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
};

TEST_F(DirSearchTest, AttributeBytesTellFilesReadOnlyFilesAndDirectories) {
  Dir.Write("FILE.VT", "12345");
  Dir.Write("RO.VT", "");
  Dir.MakeReadOnly("RO.VT");
  Dir.MakeDirectory("DIR.VT");
  Dir.MakeDirectory("RODIR.VT");
  Dir.MakeReadOnly("RODIR.VT");
  SearchRec rec;
  std::vector<std::tuple<std::string, int, int>> seen;
  for (bool found = FindFirst("*.VT", FileAttr::AnyFile, rec); found; found = FindNext(rec))
    seen.emplace_back(rec.Name, rec.Attr, rec.Size);
  // The order in which a directory lists its entries is not fixed, so they are sorted by name
  // before being compared by position.
  std::sort(seen.begin(), seen.end());
  ASSERT_EQ(seen.size(), 4u);
  // A directory's size depends on the file system, so the expected tuple borrows the size found
  // and only the name and the attribute count. The attributes are sums of bits: 16 for a
  // directory, 32 for archive, 1 for read-only, which makes 33 for RO.VT and 17 for RODIR.VT.
  EXPECT_EQ(seen[0], std::make_tuple(std::string("DIR.VT"), 16, std::get<2>(seen[0])));
  EXPECT_EQ(seen[1], std::make_tuple(std::string("FILE.VT"), 32, 5));
  EXPECT_EQ(seen[2], std::make_tuple(std::string("RO.VT"), 33, 0));
  EXPECT_EQ(std::get<1>(seen[3]), 17);
  // Without the directory bit in the mask, directories are not found.
  seen.clear();
  for (bool found = FindFirst("*.VT", FileAttr::Archive, rec); found; found = FindNext(rec))
    seen.emplace_back(rec.Name, rec.Attr, rec.Size);
  // The two left are FILE.VT and RO.VT: a read-only file is found even when the mask does not ask
  // for that bit.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DirSearchTest, AFailedSearchJustEnds) {
  SearchRec rec;
  EXPECT_FALSE(FindFirst("NOTHING.VT", FileAttr::AnyFile, rec));
  // A missing folder gives the same plain false as a missing file; it does not end the program.
  EXPECT_FALSE(FindFirst("NODIR\\*.*", FileAttr::AnyFile, rec));
  EXPECT_FALSE(FindFirst("", FileAttr::AnyFile, rec));
}

TEST_F(DirSearchTest, FileQueriesCountEveryEntryButAPlainDirectory) {
  Dir.Write("A.VT", std::string(100, 'a'));
  Dir.Write("b.vt", std::string(23, 'b'));
  Dir.Write("EMPTY.VT", "");
  Dir.Write("RO.DAT", "xyz");
  Dir.MakeReadOnly("RO.DAT");
  Dir.MakeDirectory("PLAIN.DIR");
  Dir.MakeDirectory("SUB");
  Dir.Write("SUB/IN.VT", "1234");

  EXPECT_TRUE(FileExists("*.VT"));
  // 100 + 23 + 0: the lower-case b.vt counts, and the 4 bytes of SUB/IN.VT do not, since the
  // search stays in one folder.
  EXPECT_EQ(TotalFileSize("*.VT"), 123);
  EXPECT_TRUE(FileExists("EMPTY.VT"));
  // A total of 0 does not tell an empty file from a missing one, as NONE.VT below gives 0 too;
  // FileExists does.
  EXPECT_EQ(TotalFileSize("EMPTY.VT"), 0);
  EXPECT_TRUE(FileExists("RO.DAT"));
  EXPECT_EQ(TotalFileSize("ro.dat"), 3);
  EXPECT_FALSE(FileExists("PLAIN.DIR"));
  EXPECT_EQ(TotalFileSize("PLAIN.DIR"), 0);
  EXPECT_FALSE(FileExists("NONE.VT"));
  EXPECT_EQ(TotalFileSize("NONE.VT"), 0);
  EXPECT_TRUE(FileExists("SUB\\IN.VT"));
  EXPECT_EQ(TotalFileSize("sub/in.vt"), 4);  // folders too are found regardless of case
  EXPECT_EQ(TotalFileSize("SUB/IN.VT"), 4);
}

#ifndef _WIN32
// A size past 4 GiB is whole: 4 GiB and 6,400 bytes is no 6,400-byte file.
TEST_F(DirSearchTest, SizesPast4GiBAreWhole) {
  constexpr int64_t Size = (int64_t{1} << 32) + 6400;
  if (!Dir.WriteSparse("USERS.VT", "", Size, "end")) GTEST_SKIP() << "the temporary directory keeps no sparse files";
  Dir.Write("SMALL.VT", std::string(100, 's'));
  EXPECT_EQ(TotalFileSize("USERS.VT"), Size);
  // The sum needs 64 bits as well: 4,294,973,696 + 100.
  EXPECT_EQ(TotalFileSize("*.VT"), Size + 100);
}
#endif

TEST_F(DirSearchTest, APlainNameStandsForTheOneFileThatOpeningItWouldOpen) {
  Dir.Write("users.VT", std::string(10, 'x'));
  Dir.Write("Users.vt", std::string(20, 'x'));
  EXPECT_EQ(TotalFileSize("USERS.VT"), 20);  // "Users.vt" sorts first
  Dir.Write("USERS.VT", std::string(5, 'x'));
  EXPECT_EQ(TotalFileSize("USERS.VT"), 5);  // the exact spelling wins
  // A pattern, unlike a plain name, counts all three spellings: 10 + 20 + 5.
  EXPECT_EQ(TotalFileSize("*.VT"), 35);
}

TEST(Beep, ThreeBeepsSoundForAboutThreeHundredMilliseconds) {
  auto start = std::chrono::steady_clock::now();
  Beep();
  Beep();
  Beep();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // The lower bound holds only if each call waits until its sound is over; the wide upper one
  // leaves room for a busy machine.
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 2000);
}

}  // namespace
