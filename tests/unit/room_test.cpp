// The look's room: what it hands out lies apart, aligned, and keeps its
// bytes; what is given back can be had again whole; what it cannot hold
// comes from the heap.
#include "platform/overlay/room.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t RoomSize = 64 * 1024;

struct Given {
  char* At;
  std::size_t Size;
  char Fill;
};

// On a grain, as the C library's blocks are on 64-bit hosts (on a 32-bit
// one the room skips to the next grain): the room holds its whole size.
struct alignas(16) Block {
  char Bytes[RoomSize];
};

class RoomOfItsOwn : public ::testing::Test {
 protected:
  void SetUp() override { Room.Take(Held->Bytes, RoomSize); }
  bool Inside(const char* p) const {
    auto at = reinterpret_cast<std::uintptr_t>(p);
    auto begin = reinterpret_cast<std::uintptr_t>(Held->Bytes);
    return at >= begin && at < begin + RoomSize;
  }

  std::unique_ptr<Block> Held = std::make_unique<Block>();
  Overlay::Room Room;
};

TEST_F(RoomOfItsOwn, SpansLieApartAlignedKeepTheirBytesAndJoinWhenGivenBack) {
  std::mt19937 draw(20270103);
  std::vector<Given> live;
  int inside = 0, outside = 0;
  auto giveBack = [&](std::size_t i) {
    const Given& g = live[i];
    for (std::size_t k = 0; k < g.Size; ++k) ASSERT_EQ(g.At[k], g.Fill) << "span of " << g.Size << " bytes, byte " << k;
    Room.deallocate(g.At, g.Size);
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (int step = 0; step < 4000; ++step) {
    if (!live.empty() && draw() % 5 < 2) {
      giveBack(draw() % live.size());
      continue;
    }
    // Mostly small, now and then a file's worth.
    std::size_t size = draw() % 8 == 0 ? 1 + draw() % 12000 : 1 + draw() % 300;
    auto* at = static_cast<char*>(Room.allocate(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u);
    if (Inside(at)) {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u);
      ++inside;
      ASSERT_TRUE(Inside(at + size - 1)) << size << " bytes run past the room";
      for (const Given& g : live)
        ASSERT_TRUE(at + size <= g.At || g.At + g.Size <= at) << size << " bytes over a span of " << g.Size;
    } else {
      ++outside;
    }
    char fill = static_cast<char>(draw());
    std::memset(at, fill, size);
    live.push_back({at, size, fill});
  }
  // Both the room and, once it was full, the heap served.
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 0);
  while (!live.empty()) giveBack(live.size() - 1);
  EXPECT_EQ(Room.InUse(), 0u);
  EXPECT_GT(Room.MostInUse(), RoomSize / 2);
  // Every span given back joined its neighbours: the room is whole again.
  void* whole = Room.allocate(RoomSize - 16);
  EXPECT_TRUE(Inside(static_cast<char*>(whole)));
  Room.deallocate(whole, RoomSize - 16);
}

TEST_F(RoomOfItsOwn, WhatItCannotHoldComesFromTheHeap) {
  struct Case {
    const char* Why;
    std::size_t Size, Alignment;
  };
  const Case cases[] = {
      {"larger than the room", RoomSize + 1, 16},
      {"aligned more finely than its grain", 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    void* p = Room.allocate(c.Size, c.Alignment);
    EXPECT_FALSE(Inside(static_cast<char*>(p)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.Alignment, 0u);
    Room.deallocate(p, c.Size, c.Alignment);
  }
  EXPECT_EQ(Room.InUse(), 0u);
  // A room without a block yet hands out from the heap alone.
  Overlay::Room none;
  void* p = none.allocate(100);
  EXPECT_FALSE(Inside(static_cast<char*>(p)));
  none.deallocate(p, 100);
}

}  // namespace
