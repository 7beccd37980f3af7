/*
 * Tests each written post of a coarser level against the known grid of the level above, then looks
 * for one level to blame. Columns are split into slices that run on threads, each filling its own
 * partial result and its own first failure; these are joined in slice order once the tasks are
 * done. Only after a failure are the levels compared directly, pair by pair.
 */
#include "terrain_check/levels_agree.h"

#include <cstdlib>

#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/level_files.h"

namespace tessaret {

namespace {

// Written posts of level `coarse` that differ from the written posts of
// level `fine` at the same place; -1 when they share no such post.
int64_t Disagreements(const TheaterView& view, int fine, int coarse) {
  const LevelView& c = view.levels[coarse];
  const LevelView& f = view.levels[fine];
  const int shift = coarse - fine;
  int64_t shared = 0, differ = 0;
  for (int x = 0; x < c.n; ++x)
    for (int y = 0; y < c.n; ++y) {
      if (c.state[x][y] != PostState::Written) continue;
      // One coarse step spans 2^shift fine steps: with level 3 against level 1, post (5, 2) is
      // compared with (20, 8).
      const int fx = x << shift, fy = y << shift;
      if (f.state[fx][fy] != PostState::Written) continue;
      ++shared;
      differ += c.elevation[x][y] != f.elevation[fx][fy];
    }
  // 0 means agreement on at least one shared post; -1 keeps a pair without evidence out of the
  // search in OddLevel.
  return shared ? differ : -1;
}

// The one level that disagrees with every other level it shares posts
// with while all the others agree; -1 when there is none.
int OddLevel(const TheaterView& view) {
  // The diagonal stays unset; the search reads only pairs with i < j.
  int64_t d[kLevelCount][kLevelCount];
  for (int i = 0; i < kLevelCount; ++i)
    for (int j = i + 1; j < kLevelCount; ++j) d[i][j] = d[j][i] = Disagreements(view, i, j);
  for (int m = 0; m < kLevelCount; ++m) {
    bool odd = true, any = false;
    for (int i = 0; i < kLevelCount && odd; ++i)
      for (int j = i + 1; j < kLevelCount && odd; ++j) {
        if (d[i][j] < 0) continue;
        const bool involves = i == m || j == m;
        // Level 2 is odd when each sharing pair with it has differences, such as 40 and 7, and
        // each sharing pair without it has 0. One agreeing pair of its own rules it out.
        if (involves) odd = d[i][j] > 0, any = true;
        else odd = d[i][j] == 0;
      }
    if (odd && any) return m;
  }
  return -1;
}

struct FirstSegment {
  int64_t entry = INT64_MAX;
  int x = 0, y = 0;
};

}  // namespace

CheckResult CheckLevelsAgree(const TheaterView& view, CheckMarks& marks, int threads) {
  CheckResult result("1", "Levels agree", kRowLevels);
  bool anyFailure = false;
  for (int k = 1; k < kLevelCount; ++k) {
    const LevelView& v = view.levels[k];
    const KnownGrid& above = view.known[k - 1];
    const int slices = WorkerThreads(threads, v.n, 64);
    std::vector<CheckResult> parts(slices, CheckResult("1", "", kRowLevels));
    std::vector<FirstSegment> firsts(slices);
    ForEachTask(slices, slices, [&](long long p) {
      const int x0 = int(v.n * p / slices), x1 = int(v.n * (p + 1) / slices);
      for (int x = x0; x < x1; ++x)
        for (int y = 0; y < v.n; ++y) {
          if (v.state[x][y] != PostState::Written || !above.known(2 * x, 2 * y)) continue;
          parts[p].tested();
          const int found = v.elevation[x][y], expected = above.value(2 * x, 2 * y);
          if (found == expected) continue;
          parts[p].fail({k, x, y, found, expected,
                         "elevation " + IntToStr(found) + ", " + LevelName(k - 1) + " post " + IntToStr(2 * x) + "," +
                             IntToStr(2 * y) + " gives " + IntToStr(expected)},
                        std::abs(found - expected));
          marks.mark(kRowLevels, k, x, y);
          const int row = v.n - 1 - y;
          // Segments, and posts within them, count row by row from the north, while slices run
          // over columns. The field `entry` therefore takes a post's place in that order, entry *
          // kSegmentPosts plus its offset in the segment; the note divides by kSegmentPosts to get
          // the offset entry back.
          const int64_t entry = int64_t(row / kSegmentSide) * v.segments + x / kSegmentSide;
          const int64_t order = entry * kSegmentPosts + (row % kSegmentSide) * kSegmentSide + x % kSegmentSide;
          if (order < firsts[p].entry) firsts[p] = {order, x, y};
        }
    });
    FirstSegment first;
    int64_t failing = 0;
    for (int p = 0; p < slices; ++p) {
      failing += parts[p].failingCount();
      // Each part keeps up to kKeptFailures posts, so merging in ascending p gives the same list
      // as one pass over x, whatever the number of slices.
      result.merge(parts[p]);
      // The earliest failure in segment order can lie in a later slice, so the slices are compared
      // too.
      if (firsts[p].entry < first.entry) first = firsts[p];
    }
    if (failing) {
      anyFailure = true;
      const int row = v.n - 1 - first.y;
      result.note(LevelName(k) + " is not the halving of " + LevelName(k - 1) + ": " + IntToStr(failing) +
                  " posts differ; the first in segment " + IntToStr(row / kSegmentSide) + "," +
                  IntToStr(first.x / kSegmentSide) + " (offset entry " + IntToStr(first.entry / kSegmentPosts) +
                  " of " + v.offsetPath + "), " + DescribePost(view, k, first.x, first.y));
    }
    if (v.sharedEntries)
      result.note(LevelName(k) + ": " + IntToStr(v.sharedEntries) +
                  " offset entries name records that a later entry names again; their posts hold the later entry's "
                  "values and are not tested");
    if (v.leftAloneSegments)
      result.note(LevelName(k) + ": " + IntToStr(v.leftAloneSegments) +
                  " flat segments may have been left alone by -ignoresharedsegments and are not tested");
  }
  // Level 0 has no level above it and is not in the loop, so its shared entries are noted here.
  if (view.levels[0].sharedEntries)
    result.note("L0: " + IntToStr(view.levels[0].sharedEntries) +
                " offset entries name records that a later entry names again; not tested");
  if (anyFailure) {
    const int odd = OddLevel(view);
    if (odd >= 0)
      result.note(view.levels[odd].levelPath + " disagrees with every other level while they agree among "
                  "themselves: it comes from another run or was only partly written");
  }
  return result;
}

}  // namespace tessaret
