#include "core/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tessaret {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a block comes from the heap: a mapping of its own would cost
// more than its page faults.
constexpr std::size_t kMappedFrom = kHugePage;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes == 0 ? 1 : bytes);
  const std::size_t size = RoundUp(bytes);
  if (size < bytes || size + kHugePage < size) throw std::bad_alloc();
  // One huge page more than asked for, so that an aligned start lies
  // within; the ends outside the aligned block are given back at once.
  void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  if (const std::size_t tail = start + size + kHugePage - (aligned + size); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: a system without huge pages keeps the small ones.
  (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kMappedFrom) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUp(bytes));
}

}  // namespace tessaret
