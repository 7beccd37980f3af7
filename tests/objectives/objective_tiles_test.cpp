// Marking the tiles of existing objectives from the game's object files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "objectives/builder_fixture.h"
#include "objectives/objective_tiles.h"

namespace tessaret {
namespace {

using testing::BuilderTheater;
using testing::ObjectiveBytes;

// Posts marked 1000, as (x, y) pairs in x-major order.
std::vector<std::pair<int, int>> Marked(const TCityGrid& city) {
  std::vector<std::pair<int, int>> out;
  for (int x = 0; x < city.width(); ++x)
    for (int y = 0; y < city.height(); ++y)
      if (city[x][y] == kObjectiveTileMark) out.emplace_back(x, y);
  return out;
}

TEST(MarkObjectiveTiles, FootprintFromFeaturesInKilometres) {
  BuilderTheater th;
  // Class 5: features 2000 ft east (0.61 km, 1 post) and 3300 ft south
  // (-1.006 km, -1 post); class 6: its count 0 still reads one feature, at
  // 1640.42 ft (just above 0.5 km: 1 post).
  const int f0 = th.gameClasses.addFeature({2000, 0});
  th.gameClasses.addFeature({0, -3300});
  th.gameClasses.addClass(5, 2, static_cast<int16_t>(f0));
  th.gameClasses.addClass(6, 0, static_cast<int16_t>(th.gameClasses.addFeature({1640.42f, 1640.42f})));
  th.gameClasses.addClass(5, 1, 0);  // a later record of id 5 is not used
  th.locations = {ObjectiveBytes(10, 1000, 105, 0), ObjectiveBytes(1023, 0, 106, 0)};
  th.regions = {std::vector<uint8_t>(7, 0xFF), ObjectiveBytes(40, 500, 106, 1), ObjectiveBytes(60, 65535, 106, 0),
                ObjectiveBytes(70, 500, 106, 255), ObjectiveBytes(80, 500, 99, 0)};
  th.write();
  TCityGrid city(kBuilderSide, kBuilderSide, 0);
  MarkObjectiveTiles(th.paths, city, th.fb);
  // (10, 1000): gy = 23, x 10 … 11, y 23 … 24. (1023, 0): x 1023 … 1024
  // cut at the border, y 1022 … 1023. The flag of (40, 500) widens y
  // 522 … 523 to 521 … 524; the records with a field of all bits set and
  // the region end record are skipped.
  EXPECT_EQ(Marked(city), (std::vector<std::pair<int, int>>{{10, 23},  {10, 24},  {11, 23},     {11, 24},    {40, 521},
                                                            {40, 522}, {40, 523}, {40, 524},    {41, 521},   {41, 522},
                                                            {41, 523}, {41, 524}, {1023, 1022}, {1023, 1023}}));
  // Class field 99 is id 65535, i.e. -1: no record.
  EXPECT_EQ(th.fb.logLines(),
            std::vector<std::string>{"objective at 80, 500: class id -1 has no record in FALCON4TREE.OCD; its tiles "
                                     "are not marked"});
}

}  // namespace
}  // namespace tessaret
