// The hash that recognises installed level files again, on a file of the
// size of the 4096 theater's level 0 (151 MB) in the page cache, against a
// plain read of the same file: the hash must cost little more than that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/file_hash.h"
#include "core/file_io.h"

namespace tessaret {
namespace {

constexpr std::size_t kBytes = std::size_t(4096) * 4096 * 9;

std::filesystem::path FilePath() {
  return std::filesystem::temp_directory_path() / ("tessaret-hash-bench-" + std::to_string(::getpid()));
}

// The file, written once and removed when the program ends.
const std::filesystem::path& File() {
  static const std::filesystem::path path = [] {
    std::vector<uint8_t> bytes(kBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 2654435761u) >> 11);
    WriteFileAtomic(FilePath(), bytes);
    std::atexit([] { std::filesystem::remove(FilePath()); });
    return FilePath();
  }();
  return path;
}

void BM_HashFile(benchmark::State& state) {
  File();  // written before the timing starts
  for (auto _ : state) benchmark::DoNotOptimize(HashFile(File()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HashFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashBytesInMemory(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ReadFileBytes(File());
  for (auto _ : state) benchmark::DoNotOptimize(HashBytes(bytes));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HashBytesInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread reading the file from the page cache, for comparison.
void BM_ReadFile(benchmark::State& state) {
  File();
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(File()).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaret
