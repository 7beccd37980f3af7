#include "terrain_files/installer_mesh.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

// The installer reader's statistics over a run of stored values, in file
// order: every value is compared as a signed number with the two figures
// taken as unsigned 16-bit numbers, and replaces the figure it exceeds or
// falls below.
struct MeshStatistics {
  int16_t highest = 0, lowest = 0;
};

// The same for a slice of the run, taken apart so that slices can be
// summed up in any thread and joined in file order.
struct StatisticsSlice {
  std::size_t count = 0;
  int16_t largest = INT16_MIN, smallest = INT16_MAX;
  bool negative = false;  // whether a negative value comes in the slice
  int16_t lowestAtEnd = 0;  // then: the lowest figure at its end, whatever it was before
};

StatisticsSlice SumUpSlice(const uint8_t* values, std::size_t count) {
  StatisticsSlice out;
  out.count = count;
  int16_t lowest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int16_t v = GetI16(values + 2 * i);
    out.largest = std::max(out.largest, v);
    out.smallest = std::min(out.smallest, v);
    // A negative value falls below any figure that is not negative, and
    // every value below a negative figure (65536 or more less, as unsigned),
    // so from the first negative value on the figure no longer depends on
    // what came before.
    if (out.negative ? v < int(uint16_t(lowest)) : v < 0) lowest = v, out.negative = true;
  }
  out.lowestAtEnd = lowest;
  return out;
}

// The statistics of a run of values from its slices in order; `first` is
// the run's first value.
MeshStatistics JoinStatistics(int16_t first, const std::vector<StatisticsSlice>& slices) {
  // Highest starts as the first value: unless that is negative (then no
  // value exceeds it) it rises to the largest. Lowest starts at 0.
  MeshStatistics out{first, 0};
  for (const StatisticsSlice& s : slices) {
    if (first >= 0) out.highest = std::max(out.highest, s.largest);
    // Without a negative value, a negative figure gives way to the slice's
    // first value and then to anything smaller; a figure that is not
    // negative only to smaller values.
    if (s.negative) out.lowest = s.lowestAtEnd;
    else if (s.count > 0) out.lowest = out.lowest < 0 ? s.smallest : std::min(out.lowest, s.smallest);
  }
  return out;
}

}  // namespace

uint32_t ReadInstallerMeshSize(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.size() < 8) throw FileError("read", path, "the file ends inside its 8-byte header");
  return GetU32(&bytes[4]);
}

InstallerMesh ReadInstallerMeshBody(std::span<const uint8_t> bytes, uint32_t n0, const std::string& path,
                                    Feedback& fb, int threads) {
  if (bytes.size() < 8) throw FileError("read", path, "the file ends inside its 8-byte header");
  if (n0 == 0 || n0 > uint32_t(INT32_MAX)) throw FileError("read", path, "its header gives a side of " + IntToStr(n0) + " posts");
  const std::size_t rowBytes = 2 * std::size_t(n0);
  const std::size_t body = bytes.size() - 8;
  const std::size_t wholeRows = body / rowBytes, rows = (body + rowBytes - 1) / rowBytes;
  auto cutShort = [&](std::size_t r) {
    return FileError("read", path,
                     "row " + IntToStr(int64_t(r)) + " is cut short by the end of the file (" +
                         IntToStr(int64_t(bytes.size())) + " bytes, rows of " + IntToStr(int64_t(rowBytes)) +
                         " bytes after an 8-byte header)");
  };
  // A side that the bytes cannot fill is refused before N0 x N0 posts are
  // made for it.
  if (wholeRows < n0) {
    if (body % rowBytes != 0) throw cutShort(wholeRows);
    throw FileError("read", path,
                    "it holds " + IntToStr(int64_t(wholeRows)) + " rows of " + IntToStr(n0) + " posts; a side of " +
                        IntToStr(n0) + " posts needs " + IntToStr(n0) + " rows");
  }
  InstallerMesh mesh;
  mesh.n0 = n0;
  mesh.grid.resizeForOverwrite(int(n0), int(n0));  // every post is stored below
  const std::size_t stored = n0;
  auto value = [&](std::size_t r, uint32_t c) { return GetI16(&bytes[8 + r * rowBytes + 2 * c]); };

  // Each piece stores a band of rows across all the columns, in tiles of
  // the band's rows by a few columns, so that the rows read and the columns
  // written stay in cache and each page of the file is read by one piece
  // only. A band of 32 rows fills whole cache lines of the columns, so no
  // two pieces write the same line. Each piece sums up the statistics of
  // its rows while they are in cache; the slices are joined in file order.
  constexpr std::size_t kBandRows = 32;
  constexpr uint32_t kTileColumns = 64;
  const std::size_t bands = (stored + kBandRows - 1) / kBandRows;
  std::vector<StatisticsSlice> slices(bands);
  ForEachTask((long long)bands, WorkerThreads(threads, (long long)bands, 4), [&](long long k) {
    const std::size_t r0 = std::size_t(k) * kBandRows, r1 = std::min(stored, r0 + kBandRows);
    for (uint32_t t0 = 0; t0 < n0; t0 += kTileColumns) {
      const uint32_t t1 = std::min(n0, t0 + kTileColumns);
      for (uint32_t c = t0; c < t1; ++c) {
        int16_t* column = mesh.grid[c];
        for (std::size_t r = r0; r < r1; ++r) column[r] = value(r, c);
      }
    }
    slices[std::size_t(k)] = SumUpSlice(&bytes[8 + r0 * rowBytes], (r1 - r0) * n0);
  });
  const MeshStatistics stats = JoinStatistics(GetI16(&bytes[8]), slices);
  mesh.highest = stats.highest;
  mesh.lowest = stats.lowest;

  for (std::size_t r = 0; r < rows; ++r) {
    if (r >= wholeRows) throw cutShort(r);
    if (r >= n0)
      for (uint32_t c = 0; c < n0; ++c) fb.log(IntToStr(c) + ", " + IntToStr(int64_t(r)));
    fb.stagePosition(int64_t(8 + (r + 1) * rowBytes));
  }
  return mesh;
}

}  // namespace tessaret
