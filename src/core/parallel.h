// Pure per-item work spread over threads. The callers make each item's
// result independent of the others, so any thread count gives the same
// bytes as one.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaret {

// Threads to use for `requested` (0 or less: one per core, but no more than
// one per `itemsPerThread` items), at most `items` and at least 1.
inline int WorkerThreads(int requested, long long items, long long itemsPerThread = 1) {
  int threads = requested > 0 ? requested : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const long long most = requested > 0 ? items : items / std::max(1LL, itemsPerThread);
  if (most < threads) threads = static_cast<int>(std::max(1LL, most));
  return threads;
}

// Runs task(k) for every k in [0, count) on `threads` threads (0: one per
// core), each thread taking the next k that is left. The first exception of
// any task is raised here once every thread has ended; the tasks not yet
// started when it happened are not run.
template <class Task>
void ForEachTask(long long count, int threads, Task task) {
  threads = WorkerThreads(threads, count);
  if (threads == 1) {
    for (long long k = 0; k < count; ++k) task(k);
    return;
  }
  std::atomic<long long> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (long long k; (k = next.fetch_add(1)) < count;) {
      try {
        task(k);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
  }
  if (failure) std::rethrow_exception(failure);
}

// Pieces per thread in ForSlices: a thread that loses its core for a while
// holds up only its piece, the others take the rest.
inline constexpr int kPiecesPerThread = 8;

// Runs slice(begin, end) over [0, count) cut into contiguous pieces,
// kPiecesPerThread for each of `threads` threads (0: one per core), each
// thread taking the next piece that is left; failures as ForEachTask.
template <class Slice>
void ForSlices(long long count, int threads, Slice slice) {
  threads = WorkerThreads(threads, count);
  const long long pieces = threads == 1 ? 1 : std::min(count, (long long)threads * kPiecesPerThread);
  ForEachTask(pieces, threads, [&](long long k) { slice(count * k / pieces, count * (k + 1) / pieces); });
}

// Runs fn(i) for every i in [begin, end) on `threads` threads (at least
// one), in contiguous pieces as ForSlices; failures as ForEachTask.
template <class Fn>
void ForEachIndexInSlices(int threads, int begin, int end, Fn fn) {
  ForSlices(end - begin, std::max(1, threads), [&](long long a, long long b) {
    for (long long i = a; i < b; ++i) fn(static_cast<int>(begin + i));
  });
}

}  // namespace tessaret
