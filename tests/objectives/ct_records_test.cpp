// The dump of the game's class table "FALCON4.CT".
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "objectives/ct_records.h"

namespace tessaret {
namespace {

// A record whose every field holds its own number (1 … 40), the floats as
// k + 0.5, and the ID 65535 to show that values are unsigned.
std::vector<uint8_t> Record() {
  const int widths[kCtFields] = {2, 4, 2, 1, 1, 1, 1, 1, 1, 2, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2,
                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4};
  std::vector<uint8_t> r;
  for (int k = 0; k < kCtFields; ++k) {
    uint8_t b[4] = {};
    if (k >= 12 && k <= 14) PutF32(b, float(k + 1) + 0.5f);
    else PutU32(b, k == 0 ? 65535u : uint32_t(k + 1));
    r.insert(r.end(), b, b + widths[k]);
  }
  return r;
}

TEST(ShowCtRecords, OneRowPerRecordUnderTheHeadings) {
  testing::TempDir dir;
  Paths paths;
  paths.F4Dir = dir.path().string();
  std::vector<uint8_t> file{7, 1};
  const auto rec = Record();
  ASSERT_EQ(rec.size(), size_t(kCtRecordSize));
  for (int k = 0; k < 2; ++k) file.insert(file.end(), rec.begin(), rec.end());
  testing::WriteBytes(paths.native(paths.F4Dir + kClassTableFile), file);
  RecordingFeedback fb;
  const CtTable t = ShowCtRecords(paths, NumberFormat{','}, fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"CT header: 263"});
  ASSERT_EQ(t.rows.size(), 4u);  // headings, two records, and the grid's spare row
  const auto lines = CtTableLines(t);
  EXPECT_EQ(lines[0].rfind("\tID\tColl Rad\tColl Type\tDomain\tClass\t", 0), 0u) << lines[0];
  EXPECT_EQ(t.rows[0][40], "File Index");
  EXPECT_EQ(t.rows[0][31], "Graphics Data Offset 1");
  EXPECT_EQ(lines[1],
            "1\t65535\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13,5\t14,5\t15,5\t16\t17\t18\t19\t20\t21\t22\t23\t24\t25\t26\t27\t"
            "28\t29\t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t40");
  EXPECT_EQ(lines[3], "3" + std::string(40, '\t'));
}

}  // namespace
}  // namespace tessaret
