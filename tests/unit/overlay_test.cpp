// The look's overlay against the disk: the same calls applied to a real
// directory through the host's own table and, through the overlay, to a
// copy of it must read back the same bytes, sizes and codes, while the copy
// on the disk stays as it was.
#include "platform/overlay/overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const FileNames[] = {"F0", "F1", "F2", "F3"};

// One side of the comparison: a folder of the scratch directory and the
// table its calls go through.
struct Side {
  const char* Folder;
  const Host::Services* Table;
  std::string Name(const std::string& file) const { return std::string(Folder) + "\\" + file; }
};

class OverlayAgainstDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Dir / "REAL");
    fs::create_directory(Dir / "LOOK");
    // The table the overlay goes in front of: the host's own.
    Real = {"REAL", Host::Vfs};
    Overlay::Install();
    Look = {"LOOK", Host::Vfs};
  }
  void TearDown() override { Overlay::Remove(); }

  // The same file in both folders.
  void Lay(const std::string& file, const std::string& bytes) {
    Dir.Write("REAL/" + file, bytes);
    Dir.Write("LOOK/" + file, bytes);
    Laid[file] = bytes;
  }

  // A file's size and bytes as a side reads them, or the code of its open.
  std::string Whole(const Side& side, const std::string& file) {
    Host::Handle h = -1;
    if (uint8_t code = side.Table->OpenFile(side.Name(file), Host::Access::Read, h); code != 0)
      return "open fails with " + std::to_string(code);
    int64_t size = -1;
    EXPECT_EQ(side.Table->SizeOf(h, size), 0);
    std::string bytes(static_cast<std::size_t>(size) + 16, '?');
    std::size_t got = 0;
    EXPECT_EQ(side.Table->ReadAt(h, 0, bytes.data(), bytes.size(), got), 0);
    bytes.resize(got);
    EXPECT_EQ(side.Table->CloseFile(h), 0);
    std::vector<DirEntry> found;
    EXPECT_EQ(side.Table->ListMatches(side.Name(file), FileAttr::AnyFile, found), 0);
    std::string listed = found.size() == 1 ? std::to_string(found[0].Size) : std::to_string(found.size()) + " entries";
    return std::to_string(size) + " bytes, listed as " + listed + ": " + bytes;
  }

  void ExpectSame(const std::string& when) {
    for (const char* file : FileNames) EXPECT_EQ(Whole(Look, file), Whole(Real, file)) << file << " after " << when;
  }

  // The copy on the disk as it was laid.
  void ExpectLookFolderUntouched() {
    std::map<std::string, std::string> now;
    for (const auto& entry : fs::directory_iterator(Dir / "LOOK"))
      now[entry.path().filename().string()] = Dir.Read("LOOK/" + entry.path().filename().string());
    EXPECT_EQ(now, Laid);
  }

  TempDir Dir;
  CurrentDirectory Here{Dir.Path};
  Side Real, Look;
  std::map<std::string, std::string> Laid;
};

// A sequence of calls on both sides, with every code and every read
// compared as it goes.
class Sequence {
 public:
  Sequence(uint32_t seed, const Side& real, const Side& look) : Random(seed), Real(real), Look(look) {}

  std::string Pick() { return FileNames[Random() % std::size(FileNames)]; }
  std::string Bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + Random() % 26);
    return bytes;
  }
  std::size_t Upto(std::size_t n) { return Random() % (n + 1); }

  // Opens the file on both sides, does one to four things through the
  // handles, closes.
  std::string WorkOnOpenFile() {
    std::string file = Pick();
    Host::Handle r = -1, l = -1;
    uint8_t real = Real.Table->OpenFile(Real.Name(file), Host::Access::Write, r);
    uint8_t look = Look.Table->OpenFile(Look.Name(file), Host::Access::Write, l);
    EXPECT_EQ(look, real) << "open " << file;
    if (real != 0 || look != 0) return "a failed open of " + file;
    std::string did = "on " + file + ":";
    for (std::size_t steps = 1 + Upto(3); steps > 0; --steps) {
      int64_t size = 0, lookSize = 0;
      EXPECT_EQ(Real.Table->SizeOf(r, size), 0);
      EXPECT_EQ(Look.Table->SizeOf(l, lookSize), 0);
      EXPECT_EQ(lookSize, size) << did;
      switch (Random() % 3) {
        case 0: {
          int64_t at = static_cast<int64_t>(Upto(static_cast<std::size_t>(size) + 40));
          std::string bytes = Bytes(1 + Upto(300));
          std::size_t put = 0, lookPut = 0;
          EXPECT_EQ(Look.Table->WriteAt(l, at, bytes.data(), bytes.size(), lookPut),
                    Real.Table->WriteAt(r, at, bytes.data(), bytes.size(), put));
          EXPECT_EQ(lookPut, put);
          did += " write " + std::to_string(bytes.size()) + " at " + std::to_string(at) + ";";
          break;
        }
        case 1: {
          int64_t to = static_cast<int64_t>(Upto(static_cast<std::size_t>(size) + 100));
          EXPECT_EQ(Look.Table->Truncate(l, to), Real.Table->Truncate(r, to));
          did += " truncate to " + std::to_string(to) + ";";
          break;
        }
        default: {
          int64_t at = static_cast<int64_t>(Upto(static_cast<std::size_t>(size) + 20));
          std::size_t count = 1 + Upto(5000);
          std::string bytes(count, '?'), lookBytes(count, '!');
          std::size_t got = 0, lookGot = 0;
          EXPECT_EQ(Look.Table->ReadAt(l, at, lookBytes.data(), count, lookGot),
                    Real.Table->ReadAt(r, at, bytes.data(), count, got));
          EXPECT_EQ(lookGot, got) << did;
          EXPECT_EQ(lookBytes.substr(0, lookGot), bytes.substr(0, got)) << did;
          did += " read " + std::to_string(count) + " at " + std::to_string(at) + ";";
        }
      }
    }
    EXPECT_EQ(Real.Table->CloseFile(r), 0);
    EXPECT_EQ(Look.Table->CloseFile(l), 0);
    return did;
  }

  std::string Create() {
    std::string file = Pick();
    Host::Handle r = -1, l = -1;
    EXPECT_EQ(Look.Table->CreateFile(Look.Name(file), l), Real.Table->CreateFile(Real.Name(file), r));
    std::string bytes = Bytes(Upto(600));
    std::size_t put = 0;
    EXPECT_EQ(Look.Table->WriteAt(l, 0, bytes.data(), bytes.size(), put), 0);
    EXPECT_EQ(Real.Table->WriteAt(r, 0, bytes.data(), bytes.size(), put), 0);
    EXPECT_EQ(Real.Table->CloseFile(r), 0);
    EXPECT_EQ(Look.Table->CloseFile(l), 0);
    return "create " + file + " of " + std::to_string(bytes.size());
  }

  std::string Replace() {
    std::string file = Pick();
    Host::Handle r = -1, l = -1;
    uint8_t real = Real.Table->CreateReplacement(file + ".TMP", Real.Name(file), r);
    EXPECT_EQ(Look.Table->CreateReplacement(file + ".TMP", Look.Name(file), l), real);
    if (real != 0) return "a failed replacement of " + file;
    std::string bytes = Bytes(Upto(700));
    std::size_t put = 0;
    EXPECT_EQ(Look.Table->WriteAt(l, 0, bytes.data(), bytes.size(), put), 0);
    EXPECT_EQ(Real.Table->WriteAt(r, 0, bytes.data(), bytes.size(), put), 0);
    EXPECT_EQ(Look.Table->FinishReplacement(l), Real.Table->FinishReplacement(r));
    return "replace " + file + " with " + std::to_string(bytes.size());
  }

  std::string Step() {
    switch (Random() % 8) {
      case 0: return Create();
      case 1: return Replace();
      default: return WorkOnOpenFile();
    }
  }

 private:
  std::mt19937 Random;
  Side Real, Look;
};

// Seeded random sequences of writes, truncates that shrink and grow,
// reads, replacements and deletes; MORALFIX_OVERLAY_SEED runs one seed of
// one's choosing.
TEST_F(OverlayAgainstDisk, RandomSequencesReadAsTheDiskDoes) {
  const char* chosen = std::getenv("MORALFIX_OVERLAY_SEED");
  uint32_t first = chosen != nullptr ? static_cast<uint32_t>(std::strtoul(chosen, nullptr, 10)) : 1;
  // Fewer on Windows, where every replacement's flush to disk is slow under
  // wine.
#ifdef _WIN32
  constexpr uint32_t Seeds = 10;
#else
  constexpr uint32_t Seeds = 40;
#endif
  uint32_t seeds = chosen != nullptr ? 1 : Seeds;
  for (uint32_t seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (MORALFIX_OVERLAY_SEED=" + std::to_string(seed) + ")");
    Overlay::Remove();
    fs::remove_all(Dir / "REAL");
    fs::remove_all(Dir / "LOOK");
    fs::create_directory(Dir / "REAL");
    fs::create_directory(Dir / "LOOK");
    Laid.clear();
    Overlay::Install();
    Look.Table = Host::Vfs;
    std::mt19937 lay(seed);
    for (const char* file : FileNames)
      if (lay() % 4 != 0) Lay(file, std::string(lay() % 5000, static_cast<char>('A' + lay() % 26)));
    Sequence sequence(seed, Real, Look);
    for (int step = 0; step < 40 && !HasFailure(); ++step) ExpectSame(sequence.Step());
    ExpectLookFolderUntouched();
    if (HasFailure()) break;
  }
}

// The cases that once went wrong, by hand: a file made in memory and grown
// by a truncate reads zeros past its bytes, and a file of the disk cut short
// and grown again reads its first bytes and zeros, not its old ones.
TEST_F(OverlayAgainstDisk, TruncatesThatShrinkAndGrowReadAsTheDisk) {
  struct Case {
    const char* Name;
    bool OnDisk;
    std::vector<int64_t> Truncates;
  } cases[] = {
      {"a file made in memory, grown", false, {5000}},
      {"a file of the disk, shrunk and grown", true, {2, 6}},
      {"a file of the disk, grown and shrunk", true, {9000, 3}},
      {"a file made in memory, shrunk and grown", false, {1, 4096}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.OnDisk) Lay("F0", "ABCDEF");
    for (const Side* side : {&Real, &Look}) {
      Host::Handle h = -1;
      if (c.OnDisk) {
        ASSERT_EQ(side->Table->OpenFile(side->Name("F0"), Host::Access::Write, h), 0);
      } else {
        ASSERT_EQ(side->Table->CreateFile(side->Name("F0"), h), 0);
        std::size_t put = 0;
        ASSERT_EQ(side->Table->WriteAt(h, 0, "ABC", 3, put), 0);
      }
      for (int64_t size : c.Truncates) ASSERT_EQ(side->Table->Truncate(h, size), 0);
      ASSERT_EQ(side->Table->CloseFile(h), 0);
    }
    EXPECT_EQ(Whole(Look, "F0"), Whole(Real, "F0"));
    ExpectLookFolderUntouched();
    Overlay::Remove();
    Overlay::Install();
    Look.Table = Host::Vfs;
    fs::remove(Dir / "REAL/F0");
    fs::remove(Dir / "LOOK/F0");
    Laid.clear();
  }
}

// The overlay holds whatever the run writes to standard error, whatever the
// line says: the run time, not the overlay, decides that a look writes no
// run-time error line. Held lines come out whole and in order where the
// look ends as the run did, and not at all where it ends otherwise.
std::string Written;
void WriteDown(std::string_view text) { Written += text; }

TEST(OverlayStandardError, HoldsEveryLineUntilTheLookReleasesIt) {
  const std::string lines = "Runtime error 002 at 0001:0002.\nmoralfix: .: open X: no such file (status 2)\n";
  for (bool writeHeld : {true, false}) {
    SCOPED_TRACE(writeHeld ? "written" : "dropped");
    const Host::Services* behind = Host::Vfs;
    Host::Services host = *behind;
    host.WriteStandardError = WriteDown;
    Host::Vfs = &host;
    Written.clear();
    Overlay::Install();
    Host::Vfs->WriteStandardError(lines.substr(0, 32));
    Host::Vfs->WriteStandardError(lines.substr(32));
    EXPECT_EQ(Written, "");
    Overlay::ReleaseStandardError(writeHeld);
    EXPECT_EQ(Written, writeHeld ? lines : "");
    Host::Vfs->WriteStandardError("later\n");
    EXPECT_EQ(Written, (writeHeld ? lines : "") + "later\n");
    Overlay::Remove();
    Host::Vfs = behind;
  }
}

}  // namespace
