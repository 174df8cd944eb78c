#include "platform/overlay/room.h"

#include <cstdint>
#include <new>

namespace Overlay {

namespace {

// Every span starts on a grain and is a whole number of grains long; a span
// in use keeps its size in the grain before what it hands out.
constexpr std::size_t Grain = 16;
constexpr std::size_t Header = Grain;
constexpr std::size_t Smallest = 2 * Grain;

std::size_t RoundUp(std::size_t n) { return (n + Grain - 1) / Grain * Grain; }

}  // namespace

struct Room::Span {
  std::size_t Size;
  Span* Next;
};

void Room::Take(char* block, std::size_t size) {
  static_assert(sizeof(Span) <= Header);
  if (Begin != nullptr || block == nullptr) return;
  auto at = reinterpret_cast<std::uintptr_t>(block);
  std::size_t skip = RoundUp(at) - at;
  if (size < skip + Smallest) return;
  Begin = block + skip;
  End = Begin + (size - skip) / Grain * Grain;
  Free = ::new (Begin) Span{static_cast<std::size_t>(End - Begin), nullptr};
}

void* Room::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment <= Grain && bytes <= static_cast<std::size_t>(End - Begin)) {
    std::size_t need = RoundUp(bytes + Header);
    if (need < Smallest) need = Smallest;
    for (Span** link = &Free; *link != nullptr; link = &(*link)->Next) {
      Span* span = *link;
      if (span->Size < need) continue;
      // The front of the span is handed out; the rest, where it can be a
      // span, stays free in its place.
      if (span->Size - need >= Smallest) {
        *link = ::new (reinterpret_cast<char*>(span) + need) Span{span->Size - need, span->Next};
      } else {
        need = span->Size;
        *link = span->Next;
      }
      char* given = reinterpret_cast<char*>(span);
      *reinterpret_cast<std::size_t*>(given) = need;
      Used += need;
      if (Used > Most) Most = Used;
      return given + Header;
    }
  }
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void Room::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
  char* given = static_cast<char*>(p);
  auto at = reinterpret_cast<std::uintptr_t>(given);
  if (at < reinterpret_cast<std::uintptr_t>(Begin) || at >= reinterpret_cast<std::uintptr_t>(End)) {
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    return;
  }
  char* start = given - Header;
  std::size_t size = *reinterpret_cast<std::size_t*>(start);
  Used -= size;
  // Into the free list in address order, joined to the spans it touches.
  Span* before = nullptr;
  Span* after = Free;
  while (after != nullptr && reinterpret_cast<char*>(after) < start) {
    before = after;
    after = after->Next;
  }
  Span* span = ::new (start) Span{size, after};
  if (after != nullptr && start + size == reinterpret_cast<char*>(after)) {
    span->Size += after->Size;
    span->Next = after->Next;
  }
  if (before == nullptr) {
    Free = span;
  } else if (reinterpret_cast<char*>(before) + before->Size == start) {
    before->Size += span->Size;
    before->Next = span->Next;
  } else {
    before->Next = span;
  }
}

}  // namespace Overlay
