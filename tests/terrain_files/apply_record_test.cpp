#include "terrain_files/apply_record.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(ApplyRecord, WrittenAndReadBackWithEverySwitch) {
  TempDir dir;
  EXPECT_EQ(ReadApplyRecord(dir.path()), std::nullopt);  // no Apply recorded yet
  for (const ApplyRecord r : {ApplyRecord{true, true, false}, ApplyRecord{false, false, true}, ApplyRecord{true, false, false}}) {
    WriteApplyRecord(dir.path(), r);
    EXPECT_EQ(ReadApplyRecord(dir.path()), r);
  }
  EXPECT_EQ(testing::ReadText(dir / kApplyRecordFile),
            "[switches]\r\ntexfix=true\r\nflatwater=false\r\nignoresharedsegments=false\r\n\r\n");
  RemoveApplyRecord(dir.path());
  EXPECT_EQ(ReadApplyRecord(dir.path()), std::nullopt);
  RemoveApplyRecord(dir.path());  // none there: nothing to do
}

TEST(ApplyRecord, ReadAsAnIniFileIsRead) {
  // Any case of section, keys and values; spaces around them; LF endings;
  // keys of a later version are left alone.
  EXPECT_EQ(ParseApplyRecord("; by tessaret\n[Switches]\n TexFix = TRUE\nflatwater=False\nignoresharedsegments=true\n"
                             "newswitch=maybe\n",
                             "x"),
            (ApplyRecord{true, false, true}));
}

}  // namespace
}  // namespace tessaret
