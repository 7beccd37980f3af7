// "Fix Normals" of a whole 4096 theater (six levels, 201 MB of level
// files) against copying the same six level files with cp, in one run. The
// fix writes every level through a complete new file that is flushed to disk
// before it replaces the old one; cp does not flush, so a cp followed by a
// flush of the copies is timed too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/null_feedback.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "terrain_files/level_files.h"
#include "terrain_files/level_fixing.h"

extern char** environ;

namespace tessaret {
namespace {

namespace fs = std::filesystem;

// Six levels of a 4096 theater; each segment stored once, in reverse order
// of the offset entries, with rolling elevations.
struct Theater {
  fs::path dir = fs::temp_directory_path() / ("tessaret-bench-theater-" + std::to_string(::getpid()));
  std::vector<fs::path> levelFiles;
  Theater() {
    fs::create_directories(dir);
    for (int k = 0; k < 6; ++k) {
      const int n = 4096 >> k, s = n / 16;
      std::vector<uint8_t> level(size_t(s) * s * kSegmentBytes), offsets(size_t(4) * s * s);
      for (int i = 0; i < s * s; ++i) {
        const uint32_t u = uint32_t(s * s - 1 - i) * kSegmentBytes;
        PutU32(offsets.data() + 4 * size_t(i), u);
        for (int j = 0; j < 256; ++j) {
          const int r = 16 * (i / s) + j / 16, c = 16 * (i % s) + j % 16;
          const int16_t e = int16_t(((r * 5 + c * 3) % 700) + (r / 64 % 2) * ((c * c) % 300));
          PutPostRecord(level.data() + u + 9 * size_t(j), {uint32_t(i % 400), e, ElevationBandCode(e), 0, 0});
        }
      }
      levelFiles.push_back(dir / ("THEATER.L" + std::to_string(k)));
      WriteFileAtomic(levelFiles.back(), level);
      WriteFileAtomic(dir / ("THEATER.O" + std::to_string(k)), offsets);
    }
    fs::create_directories(dir / "copy");
  }
  ~Theater() { fs::remove_all(dir); }
};

const Theater& TheTheater() {
  static const Theater theater;  // built once for all the benchmarks of the run
  return theater;
}

void Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) throw std::runtime_error("spawn");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

void BM_FixNormals(benchmark::State& state) {
  const Theater& t = TheTheater();
  Paths paths;
  paths.TerrainDir = t.dir.string() + "/";
  MeshState mesh;
  NullFeedback fb;
  for (auto _ : state) FixNormals(mesh, paths, fb);
}
BENCHMARK(BM_FixNormals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CopyLevelFiles(benchmark::State& state) {
  const Theater& t = TheTheater();
  std::vector<std::string> argv{"cp"};
  for (const auto& f : t.levelFiles) argv.push_back(f.string());
  argv.push_back((t.dir / "copy").string());
  for (auto _ : state) Run(argv);
}
BENCHMARK(BM_CopyLevelFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CopyLevelFilesAndFlush(benchmark::State& state) {
  const Theater& t = TheTheater();
  std::vector<std::string> argv{"cp"};
  for (const auto& f : t.levelFiles) argv.push_back(f.string());
  argv.push_back((t.dir / "copy").string());
  for (auto _ : state) {
    Run(argv);
    for (const auto& f : t.levelFiles) {
      const int fd = ::open((t.dir / "copy" / f.filename()).c_str(), O_RDONLY);
      ::fsync(fd);
      ::close(fd);
    }
  }
}
BENCHMARK(BM_CopyLevelFilesAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace tessaret
