// The record of a step: a result is reused only while its inputs and the
// result itself are as recorded.
#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "worlddata/build_record.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(BuildRecord, SaysWhyAStepMustRunAgain) {
  TempDir dir;
  WriteText(dir / "out.hgt", "result");
  const StepInputs in{{"tile", "aa"}, {"lake.26", "12"}};
  BuildRecord r;
  EXPECT_EQ(r.whyRedo("fix", in, {{"tile", dir / "out.hgt"}}), "not done yet");
  r.markDone("fix", in, {{"tile", dir / "out.hgt"}});
  r.save(dir / "record.ini");
  const BuildRecord back = BuildRecord::Load(dir / "record.ini");
  EXPECT_EQ(back.text(), r.text());
  EXPECT_EQ(back.whyRedo("fix", in, {{"tile", dir / "out.hgt"}}), std::nullopt);
  const struct {
    StepInputs in;
    std::string why;
  } changed[] = {
      {{{"tile", "ab"}, {"lake.26", "12"}}, "tile changed"},
      {{{"tile", "aa"}, {"lake.26", "11"}}, "lake.26 changed"},
      {{{"tile", "aa"}, {"lake.26", "12"}, {"lake.40", "3"}}, "lake.40 is new"},
      {{{"tile", "aa"}}, "lake.26 is gone"},
  };
  for (const auto& c : changed) EXPECT_EQ(back.whyRedo("fix", c.in, {{"tile", dir / "out.hgt"}}), c.why);
  // The result changed or gone since it was made.
  WriteText(dir / "out.hgt", "edited");
  EXPECT_EQ(back.whyRedo("fix", in, {{"tile", dir / "out.hgt"}}), (dir / "out.hgt").string() + " was changed since it was made");
  fs::remove(dir / "out.hgt");
  EXPECT_EQ(back.whyRedo("fix", in, {{"tile", dir / "out.hgt"}}), (dir / "out.hgt").string() + " is missing");
}

TEST(BuildRecord, HashesTellContentsApart) {
  const std::string a(4096, 'x');
  std::string b = a;
  b[4000] = 'y';  // late in the input
  std::string c = a;
  c[7] = 'y';  // in the first word
  EXPECT_EQ(ContentHash(a.data(), a.size()), ContentHash(a.data(), a.size()));
  EXPECT_NE(ContentHash(a.data(), a.size()), ContentHash(b.data(), b.size()));
  EXPECT_NE(ContentHash(a.data(), a.size()), ContentHash(c.data(), c.size()));
  EXPECT_NE(ContentHash(a.data(), a.size()), ContentHash(a.data(), a.size() - 1));
  EXPECT_NE(ContentHash(a.data(), 33), ContentHash(a.data(), 34));  // a byte past the lanes
  EXPECT_EQ(ContentHash(a.data(), 0).size(), 16u);
}

}  // namespace
}  // namespace tessaret
