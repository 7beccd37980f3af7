// The report of a terrain check: the summary table, the details text and
// the map of the theater with every failing post marked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"
#include "viewer/elevation_colour.h"

namespace tessaret {

// The side of the map in pixels: N0 posts, halved until at most this.
inline constexpr int kCheckMapSide = 1024;
int CheckMapScale(int n0);

// The words of the rows that are counted but not judged.
inline constexpr const char* kNotJudged = "left by the repair rules; -flatwater levels them";

// The summary table: one row per check with posts tested, posts failing and
// the worst case (level, post, map position, what was found), then a
// verdict line that names the rows judged, and a line for the sea and lake
// posts in shared records that show water that is not level.
std::vector<std::string> SummaryTable(const TheaterView& view, const CheckMarks& marks,
                                      const std::vector<CheckResult>& results);
// The details: every check's notes, its worst case and the first failing
// posts, and the legend of the map.
std::string DetailsText(const TheaterView& view, const CheckMarks& marks, const std::vector<CheckResult>& results,
                        const std::vector<std::string>& summary);
// The map: level-0 elevations in the viewer's colours, the failing posts
// of each row in the row's colour, and below it a legend of the rows.
void WriteCheckMap(const std::filesystem::path& path, const TheaterView& view, const CheckMarks& marks,
                   const Palette& palette, const std::vector<CheckResult>& results);
// The colour of a row (kRowLevels … kRowRamps) on the map.
Rgb CheckRowColour(int row);
// The height in pixels of the legend below the map.
inline constexpr int kCheckLegendHeight = 52;

}  // namespace tessaret
