// Terrain repair by terrain type: the 4 x 4 level-0 posts under a level-2
// post are reshaped after a fixed pattern of its tile (water, rivers, coast,
// cities), then ramped into the terrain around them.
//
// The level-0 grid has N0 posts per side and the texture grid N2 = N0 / 4;
// level-2 posts 1 … N2 - 2 are repaired, and ramps stay inside N0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "integration/block_ramps.h"

namespace tessaret {

// One full-code pattern: rows from y0 on, separated by blanks, four letters
// a row for x0 … x0 + 3. a = M, b = M - 100, c = M - 200, d = M - 300, "0"
// and "1" those values, "." unchanged (M = ring mean).
struct RepairPattern {
  std::string_view code;
  std::string_view rows;
  bool clamp;  // block posts below 1 are raised to 1 afterwards
};

// The pattern of a full tile code, or nullptr.
const RepairPattern* FindRepairPattern(std::string_view code);
// The 72 codes whose blocks are not ramped against (the neighbour test).
bool IsRepairTileCode(std::string_view code);
// Writes the pattern's values into the block of level-2 post (a, b) with ring mean m.
void WriteRepairPattern(TSrtmGrid& g, const PostBlock& block, std::string_view rows, int m);

// A pattern read once into what it writes at each of the 5 x 4 posts
// (row r, column c at 4 r + c): M plus an offset, a fixed value, or nothing.
struct BlockValues {
  enum Kind : uint8_t { Keep, FromMean, Fixed };
  std::array<Kind, 20> kind{};
  std::array<int16_t, 20> value{};  // the offset to M, or the fixed value
  bool usesMean = false;
};
BlockValues ReadRepairPattern(std::string_view rows);
void WriteBlockValues(TSrtmGrid& g, const PostBlock& block, const BlockValues& values, int m);

// The repair block of level-2 post (a, b): x0 = 4a + 1, y0 = 4b, 4 x 4 posts.
PostBlock RepairBlock(int a, int b);
// Mean of the 20 posts around the block (6 x 6 square without the block),
// truncated toward zero.
int RingMean(const TSrtmGrid& g, const PostBlock& block);

// The repair on one current elevation grid with its level-2 texture ids and
// texture list. Failures (an id beyond the list, an unused entry, an unknown
// terrain-type word) show their message, log it and end the run (SilentAbort).
//
// A pass visits the level-2 posts a outer, b inner, and a post's work reads
// and writes only level-0 posts x = 4a - 3 … 4a + 8, y = 4b - 4 … 4b + 7
// (block, ring, ramps, corner fills and the posts they read). Two posts
// whose a or b differ by 3 or more therefore touch disjoint posts, and any
// order that keeps every other pair as the sequential pass has them gives
// the same grid. RunPass uses this: bands of columns run side by side, post
// (a, b) after columns a - 1 and a - 2 have done their rows up to b + 2.
// Log lines and the stage bar are given in the sequential order afterwards.
class TerrainRepair {
 public:
  TerrainRepair(TSrtmGrid& grid, const TTextureGrid& textures, const std::vector<std::string>& textureList,
                Feedback& fb);

  // Repairs level-2 post (a, b); the second pass only lays the sea pattern.
  void RepairByTerrainType(int a, int b, bool firstPass);
  // True when the tile of (a, b) is one of the repair tiles.
  bool IsRepairTile(int a, int b);
  // Ramps and corner fills around the block of (a, b) towards every
  // neighbour that is not a repair tile, with their log lines.
  void BlendRepairedBlock(int a, int b);

  // One pass over every level-2 post, a outer and b inner, with the stage
  // bar: the grid, the log lines and the stage positions are those of the
  // sequential pass. Runs on `threads` threads (0: every core; at most
  // eight, as each band waits for the one before it) unless some texture id
  // of the grid could end the run; then in order, so that the run ends
  // exactly where the sequential pass ends it.
  void RunPass(bool firstPass, int threads = 0);
  // The same pass, one post after the other.
  void RunPassInOrder(bool firstPass);

 private:
  enum class Rule : uint8_t { Pattern, Coast0, Coast, City, Base, Nothing, UnknownWord, Unused };
  struct TileRule {
    Rule rule = Rule::Nothing;
    bool repairTile = false;
    const RepairPattern* pattern = nullptr;
    BlockValues values;  // what the first pass writes into the block
  };
  // Where the work on one post keeps its ramp posts and puts its log lines:
  // straight into the feedback, or into the lines of its column when
  // columns run side by side.
  struct PostWork {
    std::vector<RampPost> ramp;
    std::vector<std::string>* lines = nullptr;  // null: the feedback
  };
  const TileRule& ruleOf(int a, int b);
  void repairPost(PostWork& w, int a, int b, bool firstPass);
  void blendBlock(PostWork& w, int a, int b);
  void finishBlock(PostWork& w, int a, int b, const PostBlock& block, bool clamp);
  void finishRampedSide(PostWork& w, BlockSide side, const std::vector<RampPost>& posts, int blockMean);
  void log(PostWork& w, std::string line);
  const std::string& entryOf(int a, int b);
  // True when no texture lookup of a pass can end the run.
  bool passCannotFail(bool firstPass) const;
  void runFirstPassInBands(int threads);

  TSrtmGrid& g_;
  const TTextureGrid& t_;
  const std::vector<std::string>& list_;
  Feedback& fb_;
  int n0_, n2_;
  std::vector<TileRule> rules_;  // one per texture-list entry
  BlockValues sea_;              // the sea pattern of the second pass
  PostWork inOrder_;             // the work of the calls in order
};

}  // namespace tessaret
