/*
 * Checks that a streaming writer replaces its target only on commit and leaves other files alone.
 * Each test puts an old file at the target, writes through a writer in an inner scope, and
 * inspects the folder once that writer is destroyed.
 */
#include "srtm/streaming_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file_io.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The temporary stream closes at the end of the statement, so the text is on disk when the
// function returns.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(StreamingWriter, ALinkAtTheNewFilesNameIsNeitherFollowedNorReplaced) {
  TempDir dir;
  const fs::path target = dir / "mesh.250", elsewhere = dir / "elsewhere.txt";
  WriteText(target, "old");
  WriteText(elsewhere, "someone else's file");
  // Occupies the name TemporaryName gives for the target; opening it plainly would write through
  // into elsewhere.txt.
  fs::create_symlink(elsewhere, dir / TemporaryName("mesh.250"));
  {
    StreamingWriter w(target);
    const uint8_t bytes[] = {'n', 'e', 'w'};
    w.write(bytes);
    w.commit();
  }
  EXPECT_EQ(testing::ReadText(target), "new");
  EXPECT_EQ(testing::ReadText(elsewhere), "someone else's file");
  EXPECT_TRUE(fs::is_symlink(dir / TemporaryName("mesh.250")));
}

TEST(StreamingWriter, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
  TempDir dir;
  const fs::path target = dir / "mesh.250";
  WriteText(target, "old");
  {
    StreamingWriter w(target);
    const uint8_t bytes[] = {'x'};
    w.write(bytes);
  }
  EXPECT_EQ(testing::ReadText(target), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  // The one entry is the target itself, so no temporary file remains.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace tessaret
