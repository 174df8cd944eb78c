// One block of memory set aside at the start, handed out and taken back
// within itself: where a look keeps what its run would have written. Spans
// are given first fit, in address order, and a span given back joins the
// free spans beside it, so that a file's bytes that grow by doubling leave
// no holes behind. What the block cannot hold (or before it is set aside)
// comes from the heap.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace Overlay {

class Room final : public std::pmr::memory_resource {
 public:
  // Hands out from this block from now on; a block already taken stays.
  void Take(char* block, std::size_t size);
  // The bytes of the block in use now, and the most that ever were, spans'
  // headers included.
  std::size_t InUse() const { return Used; }
  std::size_t MostInUse() const { return Most; }

 private:
  struct Span;  // a free span: its size and the next one

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  char* Begin = nullptr;
  char* End = nullptr;
  Span* Free = nullptr;
  std::size_t Used = 0;
  std::size_t Most = 0;
};

}  // namespace Overlay
