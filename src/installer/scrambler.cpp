#include "installer/scrambler.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "state/session.h"
#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

// Adds (sign +1) or subtracts (sign -1) K - c - i to word i of the block,
// modulo 65536, c being the position after the block divided by 255. Only
// the first `count` bytes are changed; the low byte of a half word depends
// on nothing beyond it, so a short last block comes back byte for byte.
void ShiftWords(uint8_t* block, std::size_t count, uint64_t positionAfter, int sign) {
  const auto c = static_cast<uint16_t>(positionAfter / 255);
  for (std::size_t i = 0; 2 * i < count; ++i) {
    const bool whole = 2 * i + 1 < count;
    uint16_t w = static_cast<uint16_t>(block[2 * i] | (whole ? block[2 * i + 1] << 8 : 0));
    const auto delta = static_cast<uint16_t>(kScramblerConstant - c - static_cast<uint16_t>(i));
    w = static_cast<uint16_t>(sign > 0 ? w + delta : w - delta);
    block[2 * i] = static_cast<uint8_t>(w);
    if (whole) block[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
}

// Runs the whole file through the block transform; `progress` gets the
// input position after every block.
template <class Progress>
std::vector<uint8_t> Transform(std::vector<uint8_t> bytes, int sign, Progress progress) {
  for (std::size_t start = 0; start < bytes.size(); start += kScrambleBlockSize) {
    const std::size_t count = std::min(kScrambleBlockSize, bytes.size() - start);
    ShiftWords(bytes.data() + start, count, start + count, sign);
    progress(static_cast<int64_t>(start + count));
  }
  return bytes;
}

std::optional<fs::path> ChooseFile(Session& session, const std::string& title, const std::string& filter,
                                   Feedback& fb) {
  FileDialog dialog;
  dialog.title = title;
  dialog.filter = filter;
  dialog.initialDir = session.paths.ExeDir;
  dialog.setting = "file";
  const auto chosen = fb.chooseFile(dialog);
  if (!chosen) return std::nullopt;
  return session.paths.native(*chosen);
}

}  // namespace

void ScrambleBlock(uint8_t* block, std::size_t count, uint64_t positionAfter) {
  ShiftWords(block, count, positionAfter, +1);
}

void UnscrambleBlock(uint8_t* block, std::size_t count, uint64_t positionAfter) {
  ShiftWords(block, count, positionAfter, -1);
}

void DecodeFile(const fs::path& source, const fs::path& target) {
  WriteFileAtomic(target, Transform(ReadFileBytes(source), -1, [](int64_t) {}));
}

void EncodeFileTo(const fs::path& source, Feedback& fb) {
  std::vector<uint8_t> bytes = ReadFileBytes(source);
  fb.log("8192");
  fb.stage(static_cast<int64_t>(bytes.size()));
  bytes = Transform(std::move(bytes), +1, [&](int64_t position) { fb.stagePosition(position); });
  WriteFileAtomic(fs::path(source.string() + "x"), bytes);
  fb.stagePosition(0);
}

void DecodeFileTo(const fs::path& source, Feedback& fb) {
  const std::string name = source.string();
  // The plain name is the scrambled one without its "x"; another name would
  // make the output replace an unrelated file.
  if (name.empty() || (name.back() != 'x' && name.back() != 'X'))
    throw UsageError(name + " is not a scrambled file: its name does not end in \"x\"; nothing was decoded");
  std::vector<uint8_t> bytes = ReadFileBytes(source);
  fb.stage(static_cast<int64_t>(bytes.size()));
  fb.overall(static_cast<int64_t>(bytes.size()));
  bytes = Transform(std::move(bytes), -1, [&](int64_t position) {
    fb.stagePosition(position);
    fb.overallPosition(position);
  });
  WriteFileAtomic(fs::path(name.substr(0, name.size() - 1)), bytes);
  fb.stagePosition(0);
  fb.overallPosition(0);
}

void BTN_encodeClick(Session& session, Feedback& fb) {
  if (const auto file = ChooseFile(session, "Encode File", "All files|*.*", fb)) EncodeFileTo(*file, fb);
}

void BTN_DecodeClick(Session& session, Feedback& fb) {
  if (const auto file = ChooseFile(session, "Decode File", "Scrambled files|*x", fb)) DecodeFileTo(*file, fb);
}

}  // namespace tessaret
