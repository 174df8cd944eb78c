// The directory search on the Windows host: the files' own attribute bytes,
// DOS's wildcards rather than Windows' own, and the file queries on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/runtime/dir_search.h"
#include "platform/host/win32/windows_api.h"
#include "support/temp_dir.h"
#include "util/file_query.h"

namespace {

using Seen = std::vector<std::tuple<std::string, int, int>>;

Seen Search(std::string_view pattern, uint8_t mask) {
  Seen seen;
  SearchRec rec;
  for (bool found = FindFirst(pattern, mask, rec); found; found = FindNext(rec))
    seen.emplace_back(rec.Name, rec.Attr, rec.Size);
  return seen;
}

class Win32DirSearch : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};

  void SetAttributes(std::string_view name, DWORD attributes) const {
    ::SetFileAttributesA((Dir / name).string().c_str(), attributes);
  }
};

// The attribute byte is the low six bits of what Windows keeps for the file
// (wine, for one, keeps the archive bit on every file and on no directory).
TEST_F(Win32DirSearch, AttributeBytesAreTheFilesOwnAndComeInByteOrder) {
  struct File {
    const char* Name;
    DWORD Attributes;
    uint8_t Bits;  // bits the attribute byte must carry
  } files[] = {{"PLAIN.VT", FILE_ATTRIBUTE_ARCHIVE, 0},
               {"RO.VT", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, FileAttr::ReadOnly},
               {"HID.VT", FILE_ATTRIBUTE_HIDDEN, FileAttr::Hidden},
               {"SYS.VT", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, FileAttr::System},
               {"lower.vt", FILE_ATTRIBUTE_NORMAL, 0}};
  for (const File& f : files) {
    Dir.Write(f.Name, f.Name);
    SetAttributes(f.Name, f.Attributes);
  }
  Dir.MakeDirectory("DIR.VT");
  auto own = [&](const char* name) {
    return static_cast<int>(::GetFileAttributesA((Dir.Path / name).string().c_str()) & FileAttr::AnyFile);
  };

  Seen all = Search("*.VT", FileAttr::AnyFile);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], std::make_tuple(std::string("DIR.VT"), own("DIR.VT"), std::get<2>(all[0])));
  EXPECT_NE(std::get<1>(all[0]) & FileAttr::Directory, 0);
  const char* order[] = {"HID.VT", "PLAIN.VT", "RO.VT", "SYS.VT", "lower.vt"};
  for (int i = 0; i < 5; ++i) {
    const File& f = *std::find_if(std::begin(files), std::end(files),
                                  [&](const File& g) { return g.Name == std::string(order[i]); });
    EXPECT_EQ(all[i + 1], std::make_tuple(std::string(f.Name), own(f.Name), static_cast<int>(std::strlen(f.Name))));
    EXPECT_EQ(std::get<1>(all[i + 1]) & (FileAttr::ReadOnly | FileAttr::Hidden | FileAttr::System), f.Bits) << f.Name;
  }
  // Hidden and system files and directories only when the mask asks.
  Seen plain = Search("*.VT", FileAttr::ReadOnly | FileAttr::Archive);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(std::get<0>(plain[0]), "PLAIN.VT");
  EXPECT_EQ(std::get<0>(plain[1]), "RO.VT");
  EXPECT_EQ(std::get<0>(plain[2]), "lower.vt");
}

TEST_F(Win32DirSearch, WildcardsFollowDosRulesNotWindowsOnes) {
  Dir.Write("README", "r");
  Dir.Write("readme.txt", "t");
  Dir.Write("MAP-A.VT", "m");
  Dir.Write("MAP-AB.VT", "mm");
  Dir.Write("PLANETS.VTX", "x");
  EXPECT_EQ(Search("*", FileAttr::AnyFile).size(), 1u);  // only names without an extension
  EXPECT_EQ(Search("*.*", FileAttr::AnyFile).size(), 5u);
  EXPECT_EQ(Search("MAP-?.VT", FileAttr::AnyFile).size(), 1u);
  EXPECT_EQ(Search("*.VT", FileAttr::AnyFile).size(), 2u);
  EXPECT_TRUE(Search("PLANETS.VT", FileAttr::AnyFile).empty());
}

TEST_F(Win32DirSearch, APlainNameGivesTheFileAsItsDirectorySpellsIt) {
  Dir.Write("Users.Vt", std::string(20, 'x'));
  EXPECT_EQ(Search("USERS.VT", FileAttr::AnyFile), (Seen{{"Users.Vt", 32, 20}}));
  EXPECT_TRUE(Search("NODIR\\*.*", FileAttr::AnyFile).empty());
  EXPECT_TRUE(Search("NOTHING.VT", FileAttr::AnyFile).empty());
}

TEST_F(Win32DirSearch, FileQueriesCountEveryEntryButAPlainDirectory) {
  Dir.Write("A.VT", std::string(100, 'a'));
  Dir.Write("B.VT", std::string(23, 'b'));
  Dir.Write("H.VT", "hidden");
  SetAttributes("H.VT", FILE_ATTRIBUTE_HIDDEN);
  Dir.MakeDirectory("PLAIN.DIR");
  Dir.MakeDirectory("MARKED.DIR");
  SetAttributes("MARKED.DIR", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  Dir.MakeDirectory("SUB");
  Dir.Write("SUB/IN.VT", "1234");

  EXPECT_EQ(TotalFileSize("*.VT"), 129);
  EXPECT_TRUE(FileExists("H.VT"));
  EXPECT_FALSE(FileExists("PLAIN.DIR"));
  // A directory that carries another attribute bit counts, as on DOS.
  EXPECT_TRUE(FileExists("MARKED.DIR"));
  EXPECT_EQ(TotalFileSize("sub\\in.vt"), 4);
}

}  // namespace
