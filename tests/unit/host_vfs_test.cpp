// The host's table of services, with a layer in front of it: the program's
// calls reach the host only through the table, so that a layer that calls
// on to the table it found sees every one of them, and one that answers a
// call itself decides how the program goes on.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gamedata/planet_file.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "support/temp_dir.h"

namespace {

// A layer that counts the file services it passes on, and may refuse the
// opens of one name.
const Host::Services* Behind;
std::map<std::string, int> Calls;
std::string Refused;

Host::Services CountingLayer() {
  Host::Services layer = *Host::Vfs;
  layer.OpenFile = [](std::string_view name, Host::Access access, Host::Handle& handle) -> HostResult {
    ++Calls["OpenFile"];
    if (name == Refused) return Failure(DosError::AccessDenied, "refused by the layer");
    return Behind->OpenFile(name, access, handle);
  };
  layer.ReadAt = [](Host::Handle h, int64_t at, void* buffer, std::size_t count, std::size_t& got) -> HostResult {
    ++Calls["ReadAt"];
    return Behind->ReadAt(h, at, buffer, count, got);
  };
  layer.WriteAt = [](Host::Handle h, int64_t at, const void* buffer, std::size_t count,
                     std::size_t& put) -> HostResult {
    ++Calls["WriteAt"];
    return Behind->WriteAt(h, at, buffer, count, put);
  };
  layer.CloseFile = [](Host::Handle h) -> HostResult {
    ++Calls["CloseFile"];
    return Behind->CloseFile(h);
  };
  return layer;
}

class HostVfs : public ::testing::Test {
 protected:
  void SetUp() override {
    Behind = Host::Vfs;
    Calls.clear();
    Refused.clear();
    Layer = CountingLayer();
    Host::Vfs = &Layer;
  }
  void TearDown() override { Host::Vfs = Behind; }
  Host::Services Layer;
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
};

TEST_F(HostVfs, ALayerThatCallsOnSeesEveryCallAndChangesNothing) {
  std::string records(25600, '\x11');
  Dir.Write("PLANETS.VT", records);
  ReadPlanet(3);
  PlanetBuffer.Morale = 100;
  WritePlanet(3);
  EXPECT_EQ(Calls["OpenFile"], 2);
  EXPECT_EQ(Calls["ReadAt"], 1);
  EXPECT_EQ(Calls["WriteAt"], 1);
  EXPECT_EQ(Calls["CloseFile"], 2);
  records[3 * 256 + 5] = 100;
  EXPECT_EQ(Dir.Read("PLANETS.VT"), records);
}

TEST_F(HostVfs, ALayerThatAnswersACallItselfDecidesTheRun) {
  Dir.Write("PLANETS.VT", std::string(25600, '\x11'));
  Refused = "PLANETS.VT";
  EXPECT_EXIT(ReadPlanet(0), ::testing::ExitedWithCode(5), "open PLANETS.VT for writing: refused by the layer");
  EXPECT_EQ(Dir.Read("PLANETS.VT"), std::string(25600, '\x11'));
}

}  // namespace
