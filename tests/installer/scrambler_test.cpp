/*
 * Checks the scrambler that turns a file into its "x"-named twin and back. ScrambleBlock does the
 * arithmetic on 16-bit words, and the file functions run it over blocks of 8192 bytes, so the
 * tests look at the formula, at lengths around a block's edge, at the progress reported and at
 * failures that must not touch existing files.
 */
#include "installer/scrambler.h"

#include <gtest/gtest.h>

#include "state/session.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::vector<uint8_t> Pattern(std::size_t n) {
  std::vector<uint8_t> b(n);
  // The second term makes one run of 256 bytes differ from the next: byte 0 is 0, but byte 256 is
  // 9472 + 1, which is 1 in a byte. Without it the data would repeat every 256 bytes and hide
  // swapped blocks.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  return b;
}

TEST(Scrambler, EncodeThenDecodeGivesTheFileBackForEveryLength) {
  // The lengths sit on both sides of one block, and the last, 24583, is three blocks and an odd
  // rest, so it ends in half a word.
  for (std::size_t n : {0u, 1u, 2u, 255u, 8191u, 8192u, 8193u, 3u * 8192u + 7u}) {
    SCOPED_TRACE(n);
    TempDir tmp;
    const auto plain = Pattern(n);
    WriteBytes(tmp / "data.bin", plain);
    RecordingFeedback fb;
    EncodeFileTo(tmp / "data.bin", fb);
    const auto scrambled = ReadBytes(tmp / "data.binx");
    ASSERT_EQ(scrambled.size(), n);
    if (n > 0) {
      EXPECT_NE(scrambled, plain);
    }
    // With the original gone, the bytes read below can only come from decoding.
    fs::remove(tmp / "data.bin");
    DecodeFileTo(tmp / "data.binx", fb);
    EXPECT_EQ(ReadBytes(tmp / "data.bin"), plain);
    DecodeFile(tmp / "data.binx", tmp / "copy.bin");
    EXPECT_EQ(ReadBytes(tmp / "copy.bin"), plain);
  }
}

TEST(Scrambler, WordsMoveByTheConstantLessTheBlockPositionAndTheWordIndex) {
  // Zero words come out as K - c - i: c = 4 div 255 = 0 for a 4-byte file,
  // and 16384 div 255 = 64 for the second block of a 16384-byte file.
  std::vector<uint8_t> small(4, 0);
  ScrambleBlock(small.data(), small.size(), 4);
  EXPECT_EQ(GetU16(&small[0]), kScramblerConstant);
  EXPECT_EQ(GetU16(&small[2]), static_cast<uint16_t>(kScramblerConstant - 1));

  std::vector<uint8_t> block(8192, 0);
  ScrambleBlock(block.data(), block.size(), 16384);
  EXPECT_EQ(GetU16(&block[0]), static_cast<uint16_t>(kScramblerConstant - 64));
  // Byte 8190 starts word 4095, the last of the block, so the word index is taken off in full on
  // top of the 64.
  EXPECT_EQ(GetU16(&block[8190]), static_cast<uint16_t>(kScramblerConstant - 64 - 4095));

  // A last odd byte is the low byte of its word.
  std::vector<uint8_t> odd{0, 0, 5};
  ScrambleBlock(odd.data(), odd.size(), 3);
  // Byte 2 is word 1 and 3 div 255 is 0, so the word becomes 5 + K - 0 - 1, of which only the low
  // byte is kept.
  EXPECT_EQ(odd[2], static_cast<uint8_t>(5 + kScramblerConstant - 1));
}

TEST(Scrambler, EncodeReportsItsProgressOnTheStageBar) {
  TempDir tmp;
  WriteBytes(tmp / "f", Pattern(8192 + 100));
  RecordingFeedback fb;
  EncodeFileTo(tmp / "f", fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"8192"});
  std::vector<int64_t> positions;
  for (const auto& e : fb.events())
    if (e.kind == RecordingFeedback::Event::StagePosition) positions.push_back(e.value);
  // The 8292 bytes make a full block and a rest of 100: the bar moves to 8192, then to 8292, and
  // goes back to 0 at the end.
  EXPECT_EQ(positions, (std::vector<int64_t>{8192, 8292, 0}));
}

TEST(Scrambler, FailuresLeaveTheTargetsAlone) {
  TempDir tmp;
  WriteBytes(tmp / "target", {1, 2, 3});
  // The source cannot be opened, and that has to show before the target is emptied for writing.
  EXPECT_THROW(DecodeFile(tmp / "missingx", tmp / "target"), FileError);
  EXPECT_EQ(ReadBytes(tmp / "target"), (std::vector<uint8_t>{1, 2, 3}));

  // The plain name is the scrambled one without its "x"; a file named
  // otherwise would make the output replace some other file.
  WriteBytes(tmp / "notes.txt", {9});
  WriteBytes(tmp / "notes.tx", {7});
  RecordingFeedback fb;
  EXPECT_THROW(DecodeFileTo(tmp / "notes.txt", fb), UsageError);
  EXPECT_EQ(ReadBytes(tmp / "notes.tx"), std::vector<uint8_t>{7});
}

TEST(Scrambler, CancelledDialogsEndSilently) {
  Session session;
  RecordingFeedback fb;
  BTN_encodeClick(session, fb);
  BTN_DecodeClick(session, fb);
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_TRUE(fb.logLines().empty());
}

}  // namespace
}  // namespace tessaret
