/*
 * Filters the points of each source record through inLake and collects what is left in memory. The
 * output starts with a placeholder count that is filled in after the loop, and the file is written
 * last, so an exception from reading or from inLake leaves dest untouched.
 */
#include "dcw/drainage_clip.h"

#include <chrono>

#include "core/file_io.h"
#include "core/numbers.h"
#include "dcw/db_files.h"

namespace tessaret {

DrainageClipResult ClipDrainageAtLakes(const std::filesystem::path& source, const std::filesystem::path& dest,
                                       const LakeTest& inLake, Feedback& fb) {
  const std::vector<DbLine> lines = ReadPlainLineDb(source);
  DrainageClipResult r;
  r.sourceRecords = int32_t(lines.size());
  ByteWriter out;
  out.i32(0);
  fb.stage(r.sourceRecords);
  double smoothed = 0;
  for (int32_t i = 0; i < r.sourceRecords; ++i) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<DbPoint> kept;
    for (const DbPoint& p : lines[std::size_t(i)]) {
      if (inLake(p.x, p.y))
        ++r.droppedPoints;
      else
        kept.push_back(p);
    }
    // A record with no point left is neither written nor counted.
    if (!kept.empty()) {
      out.i32(int32_t(kept.size()));
      for (const DbPoint& p : kept) {
        out.f32(p.x);
        out.f32(p.y);
      }
      ++r.writtenRecords;
    }
    fb.stagePosition(i);
    const double delta =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // A running mean in which the newest record weighs 1/26. Starting from 0, it reads low for the
    // first records: a steady 26 ms shows as 1 ms after one record.
    smoothed = (smoothed * 25 + delta) / 26;
    const int64_t hoursLeft = Round(double(r.sourceRecords - i) * smoothed / 3600000.0);
    fb.detail(IntToStr(i) + " (" + IntToStr(r.writtenRecords - 1) + ", " + IntToStr(r.droppedPoints) + ") / " +
              IntToStr(r.sourceRecords) + " delta: " + IntToStr(Round(delta)) + " (" + IntToStr(Round(smoothed)) +
              ") ms, ETA: " + IntToStr(hoursLeft) + " hours");
  }
  fb.log("iNumSrcRecords " + IntToStr(r.sourceRecords));
  fb.log("iNumDstRecords " + IntToStr(r.writtenRecords));
  // Overwrites the 0 put at offset 0, since the number of kept records is known only now.
  PutU32(out.bytes().data(), uint32_t(r.writtenRecords));
  WriteFileAtomic(dest, out.bytes());
  return r;
}

}  // namespace tessaret
