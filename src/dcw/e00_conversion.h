// The e00 batch operations: folders of e00 files to tdf files, one file to
// a ".kel" file, the world line and point files, and the objectives csv
// made from the airport and label tdf files.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/view_state.h"
#include "dcw/e00_projection.h"

namespace tessaret {

struct E00TdfSettings {
  bool cleanup = false;  // CB_e00cleanup
  bool project = true;   // CB_e00project
  E00ProjectionSettings projection;
};

// "e00 from folders to tdf": every converted e00 file in the folders below
// `root` (not in `root` itself) into the six tdf files of ExeDir +
// "theater\e00\", each replaced even when empty. The tdf grid is sized to
// the current 250 m grid, cleared, and shows the projected points.
void ConvertE00FoldersToTdf(const std::filesystem::path& root, const E00TdfSettings& settings, const MeshState& mesh,
                            ViewState& view, const Paths& paths, Feedback& fb);

// "Single e00 to tdf": the file's lines as ExeDir + "theater\e00\" +
// coverage + ".kel". A file of no known coverage writes nothing.
void ConvertSingleE00ToTdf(const std::filesystem::path& file, const E00TdfSettings& settings, const MeshState& mesh,
                           ViewState& view, const Paths& paths, Feedback& fb);

// "Convert": every converted e00 file below `root` into the six world files
// of `outFolder` and their ".txt" companions (text in `numbers`).
void ConvertWorldE00(const std::filesystem::path& root, const std::filesystem::path& outFolder, bool fix,
                     NumberFormat numbers, Feedback& fb);

// "Create objectives csv": ExeDir + "theater\e00\objectives.csv" from the
// airport and label tdf files there. ConversionError for a position that
// is not an integer (tdf files written without projection).
void CreateObjectivesCsv(const Paths& paths, Feedback& fb);

}  // namespace tessaret
