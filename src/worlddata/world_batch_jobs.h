// The world batch's tile steps as resumable jobs in a work folder:
//   WORK/lakes/NAME.lakes (+ .record)   first pass of tile NAME.hgt
//   WORK/lakeelevations.ini             the merge
//   WORK/fixed/NAME.hgt (+ .record)     the repaired tile
// A result is reused only while the inputs in its record are unchanged: the
// tile's bytes, the polygons' bytes and, for a repaired tile, the merged
// elevation of every lake the tile holds. Results and records are written
// whole, the record after its result, so an interrupted run resumes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "platform/ini_file.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret {

// The shoreline set of a batch, loaded once, with the hash of its file.
struct BatchPolygons {
  TGshhsFile set;
  std::string hash;
};
BatchPolygons LoadBatchPolygons(const std::filesystem::path& path, Feedback& fb);

struct WorldBatchFolder {
  std::filesystem::path work;
  std::filesystem::path lakes(const std::filesystem::path& tile) const;
  std::filesystem::path fixed(const std::filesystem::path& tile) const;
  std::filesystem::path lakeIni() const { return work / "lakeelevations.ini"; }
  static std::filesystem::path RecordOf(const std::filesystem::path& result);
};

// What a tile job did: made its result anew (and why) or kept it.
struct TileJobOutcome {
  bool made = false;
  std::string why;  // "the tile changed", "not done yet", ...
};

enum class BatchPass { Lakes, Fix };
// "lakes" or "fix"; UsageError otherwise.
BatchPass ParseBatchPass(const std::string& text);

// Why the tile's step must run, nullopt when its result is current. The
// repair needs the tile's first pass done (UsageError otherwise).
// `polygonsHash` is the FileHash of the polygons' file.
std::optional<std::string> LakesJobWhy(const WorldBatchFolder& f, const std::string& polygonsHash,
                                       const std::filesystem::path& tile);
std::optional<std::string> FixJobWhy(const WorldBatchFolder& f, const std::string& polygonsHash,
                                     const IniFile& merged, const std::filesystem::path& tile);
// The Ids of the lakes the tile's first pass found, from its record.
std::vector<std::string> TileLakeIds(const WorldBatchFolder& f, const std::filesystem::path& tile);
// The hash of the repaired tile as its record holds it (empty: none).
std::string FixedTileHash(const WorldBatchFolder& f, const std::filesystem::path& tile);

// Runs the step when it is not current.
TileJobOutcome LakesJob(const WorldBatchFolder& f, const BatchPolygons& p, const std::filesystem::path& tile,
                        Feedback& fb);
TileJobOutcome FixJob(const WorldBatchFolder& f, const BatchPolygons& p, const IniFile& merged,
                      const std::filesystem::path& tile, Feedback& fb);

// Runs one pass over `tiles` on `threads` threads (0: every core), the
// polygons and the merged lake elevations read once. Logs one line per
// tile ("N37E126.hgt: made (the tile changed)" or "... kept"). Returns how
// many were made.
int RunBatchPass(BatchPass pass, const WorldBatchFolder& f, const BatchPolygons& p,
                 const std::vector<std::filesystem::path>& tiles, int threads, Feedback& fb);

// The .lakes files of `tiles` (the merge's input).
std::vector<std::filesystem::path> LakeFilesOf(const WorldBatchFolder& f,
                                               const std::vector<std::filesystem::path>& tiles);

}  // namespace tessaret
