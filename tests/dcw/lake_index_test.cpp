// The lake index answers as the plain test against every polygon does, on
// the real world lake set and on points near its shores; the drainage clip
// with it, from a GSHHS file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/file_io.h"
#include "core/null_feedback.h"
#include "dcw/db_files.h"
#include "dcw/drainage_clip.h"
#include "dcw/lake_index.h"
#include "fixtures/temp_dir.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/point_in_polygon.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;

const fs::path kWorld = "/work/shared/data/gshhs_world_c.b";

TEST(LakeIndex, SameAsEveryPolygonOnTheWorldLakes) {
  if (!fs::exists(kWorld)) GTEST_SKIP() << kWorld << " is not here";
  NullFeedback fb;
  const TGshhsFile lakes = LoadGshhsLakes(kWorld, fb);
  ASSERT_GT(lakes.Polys.size(), 900u);
  const LakeIndex index(lakes);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), lon(-180, 180), lat(-90, 90);
  int inside = 0, tested = 0;
  auto check = [&](float x, float y) {
    const bool want = PointInAnyPolygon({x, y}, lakes);
    ASSERT_EQ(index.contains(x, y), want) << x << " " << y;
    inside += want;
    ++tested;
  };
  // Near every lake's vertices (in and out of the lakes), on the vertices, and anywhere.
  for (const auto& poly : lakes.Polys)
    for (std::size_t k = 0; k < poly.Points.size(); k += 3) {
      check(poly.Points[k].x, poly.Points[k].y);
      check(poly.Points[k].x + jitter(rng), poly.Points[k].y + jitter(rng));
    }
  for (int k = 0; k < 20000; ++k) check(lon(rng), lat(rng));
  check(200, 10), check(-180, -90), check(180, 90);
  EXPECT_GT(inside, 100) << "of " << tested;
}

TEST(ClipDrainageAtLakes, AgainstTheWorldLakes) {
  if (!fs::exists(kWorld)) GTEST_SKIP() << kWorld << " is not here";
  NullFeedback fb;
  const TGshhsFile lakes = LoadGshhsLakes(kWorld, fb);
  const LakeIndex index(lakes);
  // A line through the middle of the largest lake and one far from all lakes.
  const TGshhsPoly* largest = &lakes.Polys[0];
  for (const auto& p : lakes.Polys)
    if (p.Points.size() > largest->Points.size()) largest = &p;
  float cx = 0, cy = 0;
  for (const auto& p : largest->Points) cx += p.x / float(largest->Points.size()), cy += p.y / float(largest->Points.size());
  testing::TempDir d;
  ByteWriter in;
  in.bytes().reserve(64);
  in.i32(2);
  in.i32(3), in.f32(cx), in.f32(cy), in.f32(cx), in.f32(cy), in.f32(0), in.f32(-60);
  in.i32(1), in.f32(0), in.f32(-60);
  testing::WriteBytes(d / "drainage.db", in.bytes());
  const bool centreInLake = PointInAnyPolygon({cx, cy}, lakes);
  const auto r = ClipDrainageAtLakes(d / "drainage.db", d / "out.db", [&](float x, float y) { return index.contains(x, y); }, fb);
  EXPECT_EQ(r.droppedPoints, centreInLake ? 2 : 0);
  EXPECT_EQ(ReadPlainLineDb(d / "out.db")[0].size(), centreInLake ? 1u : 3u);
}

}  // namespace
}  // namespace tessaret
