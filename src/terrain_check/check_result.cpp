/*
 * Gathers failing posts: CheckResult counts them and keeps the first few and the worst, CheckMarks
 * sets their bits in a picture of the theater, and results filled slice by slice on separate
 * threads are joined afterwards.
 */
#include "terrain_check/check_result.h"

#include <algorithm>
#include <atomic>

namespace tessaret {

void CheckMarks::mark(int checkRow, int level, int x, int y) {
  if (bits_.empty()) return;
  // A post of level k stands for 2^k x 2^k level-0 posts, from (x, y) << k
  // towards the north and east.
  const int side = std::max(1, (1 << level) / scale_);
  // Post (x, y) is the south-west corner of its square, so columns run right from col and rows run
  // up from row. Level 3 at scale 2 paints 8 / 2 = 4 pixels a side.
  const auto [col, row] = pixelOf(level, x, y);
  const uint8_t bit = uint8_t(1u << (checkRow - 1));
  for (int c = col; c < col + side && c < bits_.width(); ++c)
    for (int r = std::max(0, row - side + 1); r <= row && r < bits_.height(); ++r)
      std::atomic_ref<uint8_t>(bits_[c][r]).fetch_or(bit, std::memory_order_relaxed);
}

std::pair<int, int> CheckMarks::pixelOf(int level, int x, int y) const {
  const int x0 = x << level, y0 = y << level;
  return {x0 / scale_, (n0_ - 1 - y0) / scale_};
}

void CheckResult::fail(const CheckPost& post, int64_t score) {
  ++failing_;
  if (kept_.size() < kKeptFailures) kept_.push_back(post);
  // Only a strictly larger score replaces the worst, so the first of equals stays.
  if (!worst_ || score > worstScore_) {
    worst_ = post;
    worstScore_ = score;
  }
}

void CheckResult::merge(const CheckResult& part) {
  tested_ += part.tested_;
  failing_ += part.failing_;
  passedOver_ += part.passedOver_;
  passedOverFailing_ += part.passedOverFailing_;
  leftAloneFailing_ += part.leftAloneFailing_;
  for (const CheckPost& p : part.kept_)
    if (kept_.size() < kKeptFailures) kept_.push_back(p);
  if (part.worst_ && (!worst_ || part.worstScore_ > worstScore_)) {
    worst_ = part.worst_;
    worstScore_ = part.worstScore_;
  }
  for (const std::string& n : part.notes_) notes_.push_back(n);
  if (notRun_.empty()) notRun_ = part.notRun_;
}

}  // namespace tessaret
