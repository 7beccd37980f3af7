/*
 * Corrects lake, sea and land heights of one elevation tile by comparing its samples with the
 * shoreline polygons. FixLakes cuts the shoreline set down to the tile, takes each lake's height
 * from the ini or from its lowest valid shore sample, and fills the lake row by row around its
 * islands. FixSea works from a mask of samples held by any polygon, and so treats lakes as land.
 * The tools must carry a shoreline set and a feedback object; the grid in view, the redraw and the
 * dump are optional.
 */
#include "worlddata/srtm3_sea_fix.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "worlddata/lake_dump.h"
#include "worlddata/point_in_polygon.h"
#include "worlddata/polygon_rows.h"
#include "worlddata/row_clock.h"
#include "worlddata/tile_reduction.h"
#include "worlddata/tile_samples.h"

namespace tessaret {

namespace {

VertexMarks MarksOf(const SeaFixTools& t) { return {t.tdf, t.fb}; }

// Height changes go through here so that the grid in view follows the tile; cells outside that
// grid are skipped there.
void Set(TSrtm3File& tile, int c, int r, int16_t v, const SeaFixTools& t) {
  tile.data[c][r] = v;
  if (t.viewGrid && t.viewGrid->inside(c, r)) (*t.viewGrid)[c][r] = v;
}

void Refresh(const SeaFixTools& t) {
  if (t.refresh) t.refresh();
}

// Grid position of a polygon coordinate in the tile.
int64_t ColumnOf(float x, int lon, int N) { return Round((double(x) - (lon - kShiftedFrameOffset)) / (1.0 / N)); }
// Row 0 lies on the north edge at lat + 1: with lat 50 and N 1200, y = 50.5 gives -0.5 / (-1 /
// 1200) = 600. Points outside the tile give rows outside 0 to N, which callers must bound.
int64_t RowOf(float y, int lat, int N) { return Round((double(y) - lat - 1) / (-1.0 / N)); }

int RowsPerStatus(TileKind kind) { return kind == TileKind::Srtm3 ? 200 : 100; }

}  // namespace

int Intervals(TileKind kind) { return kind == TileKind::Srtm3 ? kSrtm3Intervals : kSrtm30Intervals; }

TGshhsFile ReduceLakesToTile(const TSrtm3File& tile, const SeaFixTools& t, TileKind kind) {
  Feedback& fb = *t.fb;
  const int N = Intervals(kind);
  fb.log("reducing lake poly sizes");
  std::vector<uint8_t> dump;
  if (t.lakeDump) fb.log("dumping lakes to lakes.b");
  ClearTileMarks(t.tdf, N);
  TGshhsFile out;
  const TGshhsFile& set = *t.set;
  const int walked = std::min<int>(set.Count, static_cast<int>(set.Polys.size()));
  for (int k = 0; k < walked; ++k) {
    const TGshhsPoly& p = set.Polys[k];
    if (p.Level == 1) continue;
    // Srtm30 takes levels 2 and 4 only; for Srtm3 the islands of level 3 stay in the set too, but
    // FillLake writes no heights for them.
    if (kind == TileKind::Srtm30 && p.Level != 2 && p.Level != 4) continue;
    if (!OverlapsTile(p, tile.lon, tile.lat)) continue;
    // The dump holds the polygons that meet the tile, each header with
    // its points, so that a reader can walk it.
    if (t.lakeDump) AppendLakeDumpRecord(dump, p);
    TGshhsPoly reduced = KeepTileRuns(CutToLatitudeBand(p, tile.lat, tile.lon, N, MarksOf(t)), tile.lat, tile.lon);
    if (reduced.NumPoints != 0) out.Polys.push_back(std::move(reduced));
  }
  out.Count = static_cast<int32_t>(out.Polys.size());
  fb.log("lake polygon data has been reduced from " + std::to_string(set.Count) + " to " + std::to_string(out.Count) +
         " polys");
  if (t.showTdfGrid) *t.showTdfGrid = true;
  if (t.lakeDump) WriteFileAtomic(*t.lakeDump, dump);
  return out;
}

// Maps each polygon point to its grid cell and keeps the lowest sample of 0 or more per Id. An Id
// with no such sample gets no entry, so callers must check before reading the map.
std::map<int32_t, int> LakeShoreMinima(const TSrtm3File& tile, const TGshhsFile& lakes, TileKind kind,
                                       Feedback* log) {
  const int N = Intervals(kind);
  std::map<int32_t, int> minima;
  for (int k = 0; k < lakes.Count; ++k) {
    const TGshhsPoly& p = lakes.Polys[k];
    int minimum = 100000;
    for (const GshhsPoint& pt : p.Points) {
      const int64_t c = ColumnOf(pt.x, tile.lon, N), r = RowOf(pt.y, tile.lat, N);
      // The last column and row are left out: with width 1201, c runs from 0 to 1199.
      if (!(c >= 0 && c < tile.width - 1 && r >= 0 && r < tile.height - 1)) continue;
      const int16_t sample = tile.data[c][r];
      if (log) log->log("Srtm3.points[i,j] " + std::to_string(sample));
      if (sample >= 0 && sample < minimum) minimum = sample;
    }
    if (minimum != 100000) {
      auto [it, fresh] = minima.emplace(p.Id, minimum);
      if (!fresh) it->second = std::min(it->second, minimum);
    }
  }
  return minima;
}

namespace {

// Flattens one lake of the reduced set to `e` within its box.
int64_t FillLake(TSrtm3File& tile, const TGshhsFile& lakes, const TGshhsPoly& p, const PolygonRows& islands,
                 int16_t e, const SeaFixTools& t, TileKind kind) {
  Feedback& fb = *t.fb;
  const int N = Intervals(kind);
  const int64_t east = std::min<int64_t>(ColumnOf(p.East, tile.lon, N), N);
  const int64_t west = std::max<int64_t>(ColumnOf(p.West, tile.lon, N), 0);
  const int64_t north = std::max<int64_t>(RowOf(p.North, tile.lat, N), 0);
  const int64_t south = std::min<int64_t>(RowOf(p.South, tile.lat, N), N);
  fb.stagePosition(0);
  fb.stage(std::llabs(south - north));
  fb.log("north: " + std::to_string(north));
  fb.log("south: " + std::to_string(south));
  fb.log("west: " + std::to_string(west));
  fb.log("east: " + std::to_string(east));
  int64_t count = 0;
  const int64_t c0 = std::max<int64_t>(west, 0), c1 = std::min<int64_t>(east, tile.width - 1);
  // Selecting by Id takes in all pieces of the lake, while the box limits the cells visited to
  // those around p.
  const PolygonRows lake(lakes, WithId(p.Id));
  std::vector<float> xs;
  // Columns run west to east, which gives classify the ascending xs it requires.
  for (int64_t c = c0; c <= c1; ++c) xs.push_back(SamplePoint(tile.lon, tile.lat, int(c), 0, N).x);
  std::vector<uint8_t> inLake(xs.size()), onIsland(xs.size());
  ClockFields last = ClockFields::Now();
  for (int64_t r = north; r <= south; ++r) {
    if (r >= 0 && r < tile.height && !xs.empty()) {
      const float y = SamplePoint(tile.lon, tile.lat, 0, int(r), N).y;
      if (kind == TileKind::Srtm3) {
        lake.classify(y, xs, inLake);
      } else {
        // The first polygon holding the sample decides.
        for (std::size_t k = 0; k < xs.size(); ++k) {
          int32_t id = 0;
          inLake[k] = PointInAnyPolygon({xs[k], y}, lakes, id) && id == p.Id;
        }
      }
      // Islands are cut out of level 2 only; for level 4 the array is not read.
      if (p.Level == 2) islands.classify(y, xs, onIsland);
      for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!inLake[k]) continue;
        ++count;
        if ((p.Level == 2 && !onIsland[k]) || p.Level == 4) Set(tile, int(c0 + k), int(r), e, t);
      }
    }
    if (r % RowsPerStatus(kind) == 0) {
      const ClockFields now = ClockFields::Now();
      fb.status("lake single line: " + FieldDifference(now, last) + " [" + std::to_string(east + 1) + "|" +
                std::to_string(r) + "]");
      last = now;
      Refresh(t);
    }
    fb.pumpEvents();
  }
  fb.log(std::to_string(count) + " points fixed");
  return count;
}

}  // namespace

void FixLakes(TSrtm3File& tile, IniFile& ini, const std::optional<std::filesystem::path>& iniPath,
              const SeaFixTools& t, TileKind kind) {
  Feedback& fb = *t.fb;
  const int N = Intervals(kind);
  fb.log("averaging lakes...");
  // Two cut sets are needed: lakes supplies the polygons to fill, and full supplies the level 3
  // islands, which the Srtm30 lake set does not hold.
  const TGshhsFile lakes = ReduceLakesToTile(tile, t, kind);
  const TGshhsFile full = ReduceToTile(*t.set, tile.lon, tile.lat, N, MarksOf(t), fb, t.showTdfGrid);
  fb.log("LakeFixSrtm3FileGshhs gfilemin.n: " + std::to_string(lakes.Count));
  if (lakes.Count > 0) {
    const PolygonRows islands(full, IslandLevel);
    for (int k = 0; k < lakes.Count; ++k) {
      const TGshhsPoly& p = lakes.Polys[k];
      const std::string id = std::to_string(p.Id);
      int e = 0;
      bool filled = true;
      if (ini.sectionExists(id)) {
        e = StrToInt(ini.readString(id, "elevation", "1"));
        fb.log("lake/pond [" + id + "] min elevation from ini: " + std::to_string(e));
      } else {
        TGshhsFile one;
        one.Polys.push_back(p);
        one.Count = 1;
        const auto minima = LakeShoreMinima(tile, one, kind, &fb);
        if (minima.empty()) {
          fb.log("ERROR: lake elevation = 100000");
          // Without a valid shore sample the lake keeps its heights and nothing is recorded, so
          // another piece with this Id can still supply one.
          filled = false;
        } else {
          // The floor of 1 keeps a lake above sea level: a shore minimum of 0 becomes 1, one of 37
          // stays.
          e = std::max(minima.begin()->second, 1);
          // Storing the height makes the next polygon with this Id take the ini branch, so the
          // pieces of a lake share one level.
          ini.writeInteger(id, "elevation", e);
        }
        fb.log("lake/pond [" + id + "] min elevation: " + std::to_string(e));
      }
      if (filled) FillLake(tile, lakes, p, islands, Wrap16(e), t, kind);
    }
    if (iniPath) ini.save(*iniPath);
    fb.stagePosition(0);
  }
  Refresh(t);
}

// Searches growing squares around the cell and gives -1 when no sample of 0 or more turns up.
int16_t NearestValidSample(const TSrtm3File& tile, int c, int r) {
  int16_t value = -1;
  bool found = false;
  // Squares beyond the one that covers the whole tile see nothing new.
  const int widest = std::max({c, r, tile.width - 1 - c, tile.height - 1 - r, 1});
  for (int d = 1; !found && d < 500 && d <= widest; ++d)
    for (int row = std::max(r - d, 0); row <= std::min(r + d, tile.height - 1); ++row)
      for (int col = std::max(c - d, 0); col <= std::min(c + d, tile.width - 1); ++col)
        if (tile.data[col][row] >= 0) {
          value = tile.data[col][row];
          found = true;
          // Only the column loop ends here, so a later row of the same square overwrites the
          // value: with 7 in the row above the cell and 3 then 5 in the row below, the result is
          // 3.
          break;
        }
  return value;
}

int64_t FixSea(TSrtm3File& tile, const SeaFixTools& t, TileKind kind) {
  Feedback& fb = *t.fb;
  const int N = Intervals(kind);
  fb.log("fixing SRTM data...");
  const TGshhsFile full = ReduceToTile(*t.set, tile.lon, tile.lat, N, MarksOf(t), fb, t.showTdfGrid);
  fb.stagePosition(0);
  fb.stage(tile.height - 1);
  int64_t fixed = 0;
  // The mask comes from the polygons alone, so heights changed in the loop below cannot alter it.
  const Grid<uint8_t> land =
      ClassifyTile(PolygonRows(full, AnyLevel), tile.lon, tile.lat, N, tile.width, tile.height, t.threads);
  for (int r = 0; r < tile.height; ++r) {
    const ClockFields start = ClockFields::Now();
    for (int c = 0; c < tile.width; ++c) {
      const int16_t v = tile.data[c][r];
      if (kind == TileKind::Srtm3) {
        if (land[c][r]) {
          if (v <= 0) Set(tile, c, r, 1, t);
        } else {
          // For Srtm3 each sample outside the polygons is set to 0 and counted, even if it was 0
          // already; land raised to 1 is not counted.
          Set(tile, c, r, 0, t);
          ++fixed;
        }
      } else if (land[c][r]) {
        if (v < 1) {
          ++fixed;
          // The search reads the tile while it is being corrected, so heights filled in earlier
          // can serve later cells. A result of -1 or 0 becomes 1; 35 is taken as it is.
          const int16_t near = NearestValidSample(tile, c, r);
          Set(tile, c, r, near < 1 ? int16_t(1) : near, t);
        }
      } else if (v > 0) {
        // For Srtm30 only positive heights outside the polygons are cleared; 0 and negative
        // samples stay as they are.
        Set(tile, c, r, 0, t);
        ++fixed;
      }
    }
    if (r % 200 == 0) {
      const ClockFields end = ClockFields::Now();
      fb.status("single line polygon check: " + std::to_string(end.h - start.h) + ":" + std::to_string(end.m - start.m) +
                ":" + std::to_string(end.s - start.s) + "." + std::to_string(end.ms - start.ms) + " (" +
                std::to_string(start.ms) + "-" + std::to_string(end.ms) + ") line " + std::to_string(r));
      Refresh(t);
    }
    fb.pumpEvents();
    fb.stagePosition(r + 1);
  }
  fb.log(std::to_string(fixed) + " points fixed");
  fb.stagePosition(0);
  return fixed;
}

}  // namespace tessaret
