/*
 * Marks the posts of a city grid that existing objectives cover; BuildForests leaves posts with
 * this mark out of its forests. MarkObjectiveTiles loads the class and feature files into
 * GameObjectClasses and walks the records of the location and region files. For each record,
 * MarkObjective asks extent for the rectangle around the class's features, moves it to the
 * objective's position and fills the part inside the grid.
 */
#include "objectives/objective_tiles.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"

namespace tessaret {

namespace {

// Feet to level-2 posts (kilometres), rounded halves to even; offsets
// beyond this many posts are refused before any loop runs over them.
constexpr double kUsablePosts = 100000.0;

// 5000 feet are 1.524 km and give 2 posts.
int FeetToPosts(float feet, const std::string& fedName, int m) {
  const double posts = static_cast<double>(feet) * 0.3048 / 1000.0;
  // NaN would pass the size comparison, so it needs the isfinite test; converting it to int would
  // be undefined.
  if (!std::isfinite(posts) || std::fabs(posts) > kUsablePosts)
    throw FileError("read", fedName, "feature " + IntToStr(m) + " has an offset that is not a usable number");
  return static_cast<int>(Round(posts));
}

std::vector<uint8_t> ReadRecords(const Paths& paths, const std::string& name) {
  std::vector<uint8_t> bytes = ReadFileBytes(paths.native(name));
  // Callers step through the bytes a record at a time and rely on the last one being whole. An
  // empty file passes and yields no records.
  if (bytes.size() % kObjectiveRecordSize != 0)
    throw FileError("read", name,
                    "its size " + IntToStr(static_cast<int64_t>(bytes.size())) + " is not a multiple of " +
                        IntToStr(kObjectiveRecordSize) + " bytes; the last record is cut short");
  return bytes;
}

// One field with all bits set is enough, so a record need not be 255 throughout to be skipped.
bool HasAllBitsField(const uint8_t* p) {
  return GetU16(p) == 0xFFFF || GetU16(p + 2) == 0xFFFF || GetU16(p + 4) == 0xFFFF || p[6] == 0xFF;
}

}  // namespace

GameObjectClasses::GameObjectClasses(std::vector<uint8_t> ocd, std::string ocdName, std::vector<uint8_t> fed,
                                     std::string fedName)
    : ocd_(std::move(ocd)), fed_(std::move(fed)), ocdName_(std::move(ocdName)), fedName_(std::move(fedName)) {
  // The records start after two bytes. The size test comes first because the unsigned subtraction
  // would wrap for a shorter file.
  if (ocd_.size() > 2 && (ocd_.size() - 2) % kClassRecordSize != 0)
    throw FileError("read", ocdName_,
                    "class record " + IntToStr(static_cast<int64_t>((ocd_.size() - 2) / kClassRecordSize)) +
                        " is cut short by the end of the file");
  // emplace leaves an existing entry alone, so the first record of an id wins.
  for (std::size_t start = 2; start + kClassRecordSize <= ocd_.size(); start += kClassRecordSize)
    firstRecord_.emplace(GetI16(&ocd_[start]), start);
}

std::optional<GameObjectClasses::Extent> GameObjectClasses::extent(int16_t id) const {
  const auto found = firstRecord_.find(id);
  if (found == firstRecord_.end()) return std::nullopt;
  const std::size_t start = found->second;
  // A count of 0 is read as 1, so at least one feature is looked up.
  const int count = std::max<int>(ocd_[start + 50], 1);
  const int first = GetI16(&ocd_[start + 52]);
  // Starts at zero on all sides, so the extent always includes the objective's own post: features
  // at x offsets 2 and 5 give 0 to 5.
  Extent e;
  for (int m = first; m < first + count; ++m) {
    // Computed in 64 bits and checked against the file size before the offsets are read.
    const int64_t at = 2 + int64_t{kFeatureRecordSize} * m;
    if (m < 0 || at + kFeatureRecordSize > static_cast<int64_t>(fed_.size()))
      throw FileError("read", fedName_,
                      "feature " + IntToStr(m) + " of class id " + IntToStr(id) + " lies beyond the end of the file");
    const int x = FeetToPosts(GetF32(&fed_[at + 16]), fedName_, m);
    const int y = FeetToPosts(GetF32(&fed_[at + 20]), fedName_, m);
    e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
    e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
  }
  return e;
}

void MarkObjective(const GameObjectClasses& classes, uint16_t x, uint16_t y, uint16_t classField, uint8_t flag,
                   TCityGrid& city, Feedback& fb) {
  // The difference is taken modulo 65536 and read as signed: field 1100 gives id 1000, field 50
  // gives -50.
  const auto id = static_cast<int16_t>(static_cast<uint16_t>(classField - 100));
  const auto e = classes.extent(id);
  if (!e) {
    fb.log("objective at " + IntToStr(x) + ", " + IntToStr(y) + ": class id " + IntToStr(id) +
           " has no record in FALCON4TREE.OCD; its tiles are not marked");
    return;
  }
  // Grid rows run opposite to y, so maxY sets the lower bound. For y = 1000 the row is 23; an
  // extent of 0 to 2 covers rows 21 to 23, or 20 to 24 with a nonzero flag.
  const int gy = kBuilderSide - 1 - y;
  const int widen = flag != 0 ? 1 : 0;
  const int x0 = std::max(0, x + e->minX), x1 = std::min(city.width() - 1, x + e->maxX);
  const int y0 = std::max(0, gy - e->maxY - widen), y1 = std::min(city.height() - 1, gy - e->minY + widen);
  // An objective wholly above or below the grid leaves a reversed range, which std::fill must not
  // get; a reversed x range simply skips the loop.
  if (y0 > y1) return;
  for (int px = x0; px <= x1; ++px) std::fill(city[px] + y0, city[px] + y1 + 1, kObjectiveTileMark);
}

void MarkObjectiveTiles(const Paths& paths, TCityGrid& city, Feedback& fb) {
  const std::string ocdName = paths.F4Dir + kGameClassFile, fedName = paths.F4Dir + kGameFeatureFile;
  const GameObjectClasses classes(ReadFileBytes(paths.native(ocdName)), ocdName, ReadFileBytes(paths.native(fedName)),
                                  fedName);
  // Both record files are read and checked before the first tile is marked.
  const auto locations = ReadRecords(paths, paths.ExeDir + kMarkedLocationFile);
  const auto regions = ReadRecords(paths, paths.ExeDir + kMarkedRegionFile);
  const auto mark = [&](const std::vector<uint8_t>& records, bool skipEnds) {
    for (std::size_t at = 0; at < records.size(); at += kObjectiveRecordSize) {
      const uint8_t* p = &records[at];
      if (skipEnds && HasAllBitsField(p)) continue;
      MarkObjective(classes, GetU16(p), GetU16(p + 2), GetU16(p + 4), p[6], city, fb);
    }
  };
  // Only the region file has end records, so each location record is marked as it stands.
  mark(locations, false);
  mark(regions, true);
}

}  // namespace tessaret
