// Memory for large grids and buffers. A block of 2 MB or more is mapped on
// its own, aligned to the 2 MB huge-page size and offered huge
// pages, so that filling it takes one page fault per 2 MB rather than per
// 4 kB and freeing it is as quick; smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace tessaret {

// At least `bytes` bytes, not set; std::bad_alloc when none are left.
void* AllocateLargeBlock(std::size_t bytes);
// Frees a block of AllocateLargeBlock, given the same `bytes`.
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

// The same as an allocator for standard containers.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// A block of AllocateLargeBlock, freed when dropped.
class LargeBlock {
 public:
  explicit LargeBlock(std::size_t bytes) : data_(static_cast<unsigned char*>(AllocateLargeBlock(bytes))), size_(bytes) {}
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock() { FreeLargeBlock(data_, size_); }
  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  unsigned char* data_;
  std::size_t size_;
};

}  // namespace tessaret
