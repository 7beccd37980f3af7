// Workbench operations of this subsystem: the level-file tools of the
// "Lx Visualization" tab.
#include "workbench/operation_table.h"
#include "installer/backup_review.h"
#include "installer/run_lock.h"
#include "state/session.h"
#include "core/errors.h"
#include "terrain_files/level_fixing.h"
#include "terrain_files/raw_level1.h"
#include "terrain_files/short_level_files.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// Rewrites level files of a theater in place. The four handlers share one frame: settle the input,
// take the theater lock, open a RecordKeptAcrossWrite, do the work, and call written() last. The
// order matters, since the lock must cover the record as well as the write, and an exception in
// the work has to skip written(). A new tool that writes level files should keep to the same
// frame.
constexpr const char* kTab = "Lx Visualization";

void UpdateL1(Session& session, const Params& params, Feedback& fb) {
  // The file is settled before the lock is taken, so the theater isn't held while a dialog waits
  // for an answer.
  const std::string raw =
      FileParamOrDialog(params, "raw", {"Open", "RAW file|*.RAW", session.paths.TerrainDir}, fb);
  const RunLock lock = TakeTheaterForLevels(session, fb);
  // Declared after the lock and so destroyed before it: whatever the record does at its end still
  // happens under the lock.
  RecordKeptAcrossWrite record(session.paths, fb);
  LoadRawL1File(raw, session.mesh, session.paths, fb);
  // Reached only when the load returned normally. An exception leaves the record without this
  // call.
  record.written();
}

void SetZeroSegment2Byte(Session& session, const Params& params, Feedback& fb) {
  // The level file may be anywhere, and the dialog gets no starting folder, unlike the one for the
  // raw file. The theater lock is taken all the same.
  const std::string level = FileParamOrDialog(params, "level-file", {"Open", "L2|*.L2", ""}, fb);
  const RunLock lock = TakeTheaterForLevels(session, fb);
  RecordKeptAcrossWrite record(session.paths, fb);
  SetZeroSegmentsShort(level, session.paths, fb);
  record.written();
}

void SetLxTexture(Session& session, const Params& params, Feedback& fb) {
  const RunLock lock = TakeTheaterForLevels(session, fb);
  RecordKeptAcrossWrite record(session.paths, fb);
  // Each level has half the posts per side of the one before: 4096 at level 0, 2048 at level 1,
  // 128 at level 5. The level is also passed as text. The declared range 0 to 5 keeps the shift
  // valid.
  SetLevelTexture(session.mesh, session.paths, 4096 >> params.integer("level"), params.text("level"), fb);
  record.written();
}

}  // namespace

// Handlers that ask for a file declare an empty default, which is how a missing option leads to
// the dialog.
std::vector<Operation> LevelFilesOperations() {
  return {
      {"update-l1", "BTN_update_L1Click", "Update L1", kTab, "",
       {{"raw", ParamKind::Path, "", "",
         "raw file of 2048 x 2048 unsigned 16-bit elevations written into ExeDir THEATER.L1 "
         "(default: ask, starting in the theater terrain folder)"}},
       UpdateL1,
       "reads --raw; writes its elevations into ExeDir + \"THEATER.L1\" through its offset file ExeDir + "
       "\"THEATER.O1\"", "write a raw file's elevations into the theater's level-1 file"},
      {"set-0-segment-2byte", "BTN_set0segment2Click", "Set 0 Segment (2-byte)", kTab, "",
       {{"level-file", ParamKind::Path, "", "",
         "L2 file with 7-byte records; texture id and elevation of the segments of the first two offset "
         "entries become 0 (default: ask)"}},
       SetZeroSegment2Byte,
       "reads and rewrites --level-file (7-byte records) through its offset file beside it",
       "zero the texture and elevation of a level-2 file's first segments"},
      {"fix-normals", "BTN_fixnormalsClick", "Fix Normals", kTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         // No file is asked for, so the lock comes first. The mesh is passed along with the paths,
         // as in the other tools that need it.
         const RunLock lock = TakeTheaterForLevels(s, fb);
         RecordKeptAcrossWrite record(s.paths, fb);
         FixNormals(s.mesh, s.paths, fb);
         record.written();
       },
       "reads and rewrites the normals of the theater's six level files TerrainDir + \"THEATER.L0\" … "
       "\"THEATER.L5\", through their offset files \"THEATER.O0\" … \"THEATER.O5\"",
       "recompute the vertex normals of the theater's six level files"},
      {"set-lx-texture", "BTN_SetLxTextureClick", "Set Lx Texture", kTab, "",
       {{"level", ParamKind::Integer, "1", "",
         "level whose texture ids all become 2 (4096 posts per side at level 0)", {0, 5}}},
       SetLxTexture,
       "reads and rewrites TerrainDir + \"THEATER.L\" + --level through its offset file TerrainDir + "
       "\"THEATER.O\" + --level", "set every texture id of one theater level to 2"},
  };
}

}  // namespace tessaret
