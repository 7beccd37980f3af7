// The outcome of one check of an installed theater: how many posts it
// tested, which failed, the worst of them, and the marks for the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/grids.h"

namespace tessaret {

// One failing post: level, grid-order position, what was found there and
// what the check expected.
struct CheckPost {
  int level = 0;
  int x = 0, y = 0;
  int found = 0, expected = 0;
  std::string what;  // one short clause: "band code 181, elevation 120 gives 180"
};

// The rows of the check, in the order of the table: each has a bit of the
// map and a colour of its own.
enum CheckRow : int { kRowLevels = 1, kRowBands, kRowNormals, kRowSea, kRowLakes, kRowAboveLand, kRowFootprints,
                      kRowRamps };
inline constexpr int kCheckRows = 8;

// Failing posts as a picture of the theater: one bit per check row,
// `scale` level-0 posts to a pixel side.
class CheckMarks {
 public:
  CheckMarks() = default;
  CheckMarks(int n0, int scale) : n0_(n0), scale_(scale), bits_(n0 / scale, n0 / scale) {}
  // Marks the posts that post (x, y) of level `level` stands for; may be
  // called from several threads at once.
  void mark(int checkRow, int level, int x, int y);
  int n0() const { return n0_; }
  int scale() const { return scale_; }
  const Grid<uint8_t>& bits() const { return bits_; }
  // Map column and row (row 0 at the top, the theater's north) of a post.
  std::pair<int, int> pixelOf(int level, int x, int y) const;

 private:
  int n0_ = 0, scale_ = 1;
  Grid<uint8_t> bits_;
};

class CheckResult {
 public:
  static constexpr std::size_t kKeptFailures = 200;  // listed in the details

  CheckResult() = default;
  CheckResult(std::string id, std::string title, int row) : id_(std::move(id)), title_(std::move(title)), row_(row) {}

  void tested(int64_t count = 1) { tested_ += count; }
  // A failing post; `score` orders failures (the largest is the worst).
  void fail(const CheckPost& post, int64_t score);
  // The check could not be done; it does not hold.
  void notRun(std::string why) { notRun_ = std::move(why); }
  void note(std::string line) { notes_.push_back(std::move(line)); }
  // Posts not tested because they show the values of another place, and of
  // them those whose shown value would fail the row if they were tested:
  // in records that a later offset entry names again, and in flat segments
  // left alone.
  void passedOver(int64_t posts, int64_t wouldFailShared, int64_t wouldFailLeftAlone = 0) {
    passedOver_ += posts;
    passedOverFailing_ += wouldFailShared + wouldFailLeftAlone;
    leftAloneFailing_ += wouldFailLeftAlone;
  }
  // Adds a part done apart (another slice of posts), keeping the order of
  // the kept failures and the first worst case.
  void merge(const CheckResult& part);

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  int row() const { return row_; }
  int64_t testedCount() const { return tested_; }
  int64_t failingCount() const { return failing_; }
  int64_t passedOverCount() const { return passedOver_; }
  int64_t passedOverFailingCount() const { return passedOverFailing_; }  // both kinds
  int64_t leftAloneFailingCount() const { return leftAloneFailing_; }
  const std::optional<CheckPost>& worst() const { return worst_; }
  const std::vector<CheckPost>& failures() const { return kept_; }
  const std::vector<std::string>& notes() const { return notes_; }
  const std::string& notRunReason() const { return notRun_; }
  bool ran() const { return notRun_.empty(); }
  bool holds() const { return ran() && failing_ == 0; }
  // Whether the row's outcome counts for the verdict; a row that is not
  // judged is still counted, listed and marked.
  void judge(bool judged) { judged_ = judged; }
  bool judged() const { return judged_; }

 private:
  std::string id_, title_;
  int row_ = 1;
  bool judged_ = true;
  int64_t tested_ = 0, failing_ = 0;
  int64_t passedOver_ = 0, passedOverFailing_ = 0, leftAloneFailing_ = 0;
  std::optional<CheckPost> worst_;
  int64_t worstScore_ = 0;
  std::vector<CheckPost> kept_;
  std::vector<std::string> notes_;
  std::string notRun_;
};

}  // namespace tessaret
