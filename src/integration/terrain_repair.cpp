#include "integration/terrain_repair.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/numbers.h"
#include "core/parallel.h"
#include "integration/stop_run.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

constexpr std::string_view kSeaRows = "0000 0000 0000 0000 000.";
constexpr std::string_view kRiverRows = "1111 1111 1111 1111 1111";

// Full-code patterns in the order in which the codes are tested.
constexpr RepairPattern kPatterns[] = {
    {"HFORR225", "accc accc accc accc", true},
    {"HFORR223", "accc accc accc aabb", true},
    {"HFORR22C", "bbaa ccba ccca cccb", true},
    {"HFORR226", "aabb abcc accc bccc", true},
    {"HFORR22A", "aaaa cccc cccc cccc aaaa", true},
    {"HFORR229", "cccb ccca cbba baaa", true},
    {"HFORR228", "bbcb cccb cccb bacb", true},
    {"HFORR22B", "cccc cccc cccc aaaa", true},
    {"HFORR22E", "baab cccc cccc cccc", true},
    {"HFORR227", "accc accc accc accb", true},
    {"HFORR221", "acca accb accb aaaa", true},
    {"HFORR222", "bbba bccc bccc bbba", true},
    {"HFORR224", "abbb bccb acca acca", true},
    {"HFORR22D", "ccca ccca ccca ccca", true},
    {"HFORR22F", "cccc cccc cccc cccc", true},
    {"HFARMD23", "accc accc abcc aaab", true},
    {"HFARMD2C", "aaaa ccba ccca cccb", true},
    {"HFARMD2A", "aaaa cccc cccc cccc aaaa", true},
    {"HFARMD26", "aaab aacc accc bccc", true},
    {"HFARMD2D", "ccca ccca ccca ccca", true},
    {"HFARMD25", "accb accb cccb ccca", true},
    {"HFARMD29", "cccb cccb ccbb baaa", true},
    {"HFARMD2B", "cccc cccc cccc cbbb", true},
    {"HFARMD24", "aaaa accc bccb bcca", true},
    {"HFARMD21", "acca acca acca aaaa", true},
    {"HFARMD22", "abbb bccc bccc bbbb", true},
    {"HFARMD27", "bccc bccc bccc bccc", true},
    {"HFARMD2E", "abab cccc cccc cccc", true},
    {"HFARMD28", "bbba cccb cccb bbba", true},
    {"HRIVR110", "accc accc accc acaa", true},
    {"HRIVR111", "aaaa ccca ccca bbba", true},
    {"HRIVR113", "aaaa abba acca acca", true},
    {"HRIVR112", "abbb accc accc abbb", true},
    {"HLAKEB88", "aaaa aaaa aabb aabc", true},
    {"HLAKEB84", "aaaa aaaa bbaa cbaa", true},
    {"HLAKEB8A", "aacc aacc aacc aacc", true},
    {"HLAKEB8D", "cccb cccc cccc cccc", true},
    {"HLAKEB8F", "aaaa aaaa aaaa aaaa", true},
    {"HLAKEB85", "cbaa cbaa cbaa cbaa", true},
    {"HLAKEB82", "aacc aacc aaaa aaaa", true},
    {"HLAKEB8B", "cccc cccc cccc bccc", true},
    {"HLAKEB89", "ccaa caaa aacc aacc", true},
    {"HLAKEB81", "ccaa cbaa aaaa aaaa", true},
    {"HLAKEB8C", "aaaa bbbb cccc cccc", true},
    {"HLAKEB83", "cccc cccc aaaa aaaa", true},
    {"HLAKEB87", "cccc cccc cccb ccba", true},
    {"HLAKEB8E", "abcc cccc cccc cccc", true},
    {"HSWAMA24", "aaaa bbbb bccb bccb", true},
    {"HSWAMA22", "abbc abcc abdc abac", true},
    {"HSWAMA2D", "bccb cccb cccb bccb", true},
    {"HSWAMA25", "accb accb accb accb", true},
    {"HSWAMA23", "accc accc aacc aaab", true},
    {"HSWAMA2C", "bbaa ccba cccb cccb", true},
    {"HSWAMA26", "abbb cccc cccc cccc", true},
    {"HSWAMA2A", "bbbb cccc cccc bbcb", true},
    {"HSWAMA29", "ccca ccca ccba baaa", true},
    {"HSWAMA28", "ccca ccca ccca ccca", true},
    {"HSWAMA27", "bccc cccc cccc bccc", true},
    {"HSWAMA2E", "bbbb cccc cccc cccc", true},
    {"HSWAMA2B", "cccc cccc cccc bbbb", true},
    {"HSWAMA21", "bccc bccc bccc aaaa", true},
    {"HSWAMA2F", "cccc cccc cccc cccc", true},
    {"HFORR24C", "accc accc accc accc", true},
    {"HFORR241", "aaaa cccc cccc cccc aaaa", true},
    {"HFORR243", "accc accc accc accb accb", true},
    {"HFORR245", "aaaa cccc cccc cccc aaaa", true},
    {"HFORR24A", "aaaa cccc cccc cccc aaaa", true},
    {"HFORR242", "accc accc accc accb accb", true},
    {"HCOST00F", kSeaRows, false},
    {"HCOST73F", kSeaRows, false},
    {"HCOST79F", kSeaRows, false},
    {"HRIVR11E", kRiverRows, false},
    {"HRIVR11F", kRiverRows, false},
    {"HRIVR11C", kRiverRows, false},
    {"HRIVR117", kRiverRows, false},
    {"HRIVR116", kRiverRows, false},
    {"HRIVR114", kRiverRows, false},
    {"HRIVR115", kRiverRows, false},
    {"HRIVR11D", kRiverRows, false},
};

// Terrain-type words that have no rule of their own: the tile is left alone.
constexpr std::array<std::string_view, 14> kUntouchedWords = {"HFARM", "HFORR", "HRIVR", "HFTOP", "HCAPS",
                                                              "HBRYC", "HPADR", "HVALY", "HSWAM", "HBOGS",
                                                              "HTREE", "HHILL", "HLAKE", "HARNR"};

constexpr std::string_view kHex = "123456789ABCDEF";

bool InFamily(std::string_view code, std::string_view stem, std::string_view lastDigits) {
  return code.size() == 8 && code.substr(0, 7) == stem && lastDigits.find(code[7]) != std::string_view::npos;
}

bool IsSecondPassSea(std::string_view code) { return code == "HCOST00F" || code == "HCOST73F"; }

}  // namespace

const RepairPattern* FindRepairPattern(std::string_view code) {
  for (const auto& p : kPatterns)
    if (p.code == code) return &p;
  return nullptr;
}

bool IsRepairTileCode(std::string_view code) {
  if (InFamily(code, "HFORR22", kHex)) return true;
  if (InFamily(code, "HFARMD2", kHex.substr(0, 14))) return true;
  if (InFamily(code, "HLAKEB8", "12345789ABCDEF")) return true;
  if (InFamily(code, "HSWAMA2", kHex)) return true;
  if (InFamily(code, "HRIVR11", "01234567CDEF")) return true;
  return code == "HCOST00F" || code == "HCOST73F";
}

PostBlock RepairBlock(int a, int b) {
  const int x0 = 4 * a + 1, y0 = 4 * b;
  return {x0, y0, x0 + 3, y0 + 3};
}

int RingMean(const TSrtmGrid& g, const PostBlock& k) {
  int sum = 0;
  for (int x = k.x0 - 1; x <= k.x0 + 4; ++x)
    for (int y = k.y0 - 1; y <= k.y0 + 4; ++y) {
      const bool inBlock = x >= k.x0 && x <= k.x3 && y >= k.y0 && y <= k.y3;
      if (!inBlock) sum += g[x][y];
    }
  return sum / 20;
}

BlockValues ReadRepairPattern(std::string_view rows) {
  BlockValues v;
  int row = 0, column = 0;
  for (char c : rows) {
    if (c == ' ') {
      ++row;
      column = 0;
      continue;
    }
    const std::size_t i = std::size_t(4 * row + column++);
    switch (c) {
      case 'a': case 'b': case 'c': case 'd':
        v.kind[i] = BlockValues::FromMean;
        v.value[i] = int16_t(-100 * (c - 'a'));
        v.usesMean = true;
        break;
      case '0': case '1':
        v.kind[i] = BlockValues::Fixed;
        v.value[i] = int16_t(c - '0');
        break;
      default: break;  // '.' keeps the post
    }
  }
  return v;
}

void WriteBlockValues(TSrtmGrid& g, const PostBlock& block, const BlockValues& v, int m) {
  for (int column = 0; column < 4; ++column) {
    int16_t* posts = g[block.x0 + column] + block.y0;
    for (int row = 0; row < 5; ++row) {
      const std::size_t i = std::size_t(4 * row + column);
      if (v.kind[i] == BlockValues::FromMean) posts[row] = Wrap16(m + v.value[i]);
      else if (v.kind[i] == BlockValues::Fixed) posts[row] = v.value[i];
    }
  }
}

void WriteRepairPattern(TSrtmGrid& g, const PostBlock& block, std::string_view rows, int m) {
  WriteBlockValues(g, block, ReadRepairPattern(rows), m);
}

TerrainRepair::TerrainRepair(TSrtmGrid& grid, const TTextureGrid& textures,
                             const std::vector<std::string>& textureList, Feedback& fb)
    : g_(grid), t_(textures), list_(textureList), fb_(fb), n0_(grid.width()), n2_(textures.width()) {
  if (grid.height() != n0_ || textures.height() != n2_ || 4 * n2_ > n0_)
    throw std::invalid_argument("terrain repair: the texture grid does not match the elevation grid");
  sea_ = ReadRepairPattern(kSeaRows);
  // Classify every texture-list entry once; the rules only depend on the entry.
  rules_.resize(list_.size());
  for (std::size_t id = 0; id < list_.size(); ++id) {
    const std::string& entry = list_[id];
    TileRule& r = rules_[id];
    if (entry == kNotUsedEntry) {
      r.rule = Rule::Unused;
      continue;
    }
    const std::string_view code = TileCode(entry);
    const std::string_view word = TerrainTypeWord(entry);
    r.repairTile = IsRepairTileCode(code);
    if ((r.pattern = FindRepairPattern(code))) r.rule = Rule::Pattern, r.values = ReadRepairPattern(r.pattern->rows);
    else if (IsCoast0Class(entry)) r.rule = Rule::Coast0, r.values = ReadRepairPattern(kRiverRows);  // 20 posts at 1
    else if (word == "HCOST") r.rule = Rule::Coast;
    else if (word == "HCITY") r.rule = Rule::City, r.values = ReadRepairPattern("aaaa aaaa aaaa aaaa aaaa");
    else if (word == "HBASE") r.rule = Rule::Base, r.values = ReadRepairPattern("aaaa aaaa aaaa aaaa");
    else if (std::find(kUntouchedWords.begin(), kUntouchedWords.end(), word) != kUntouchedWords.end())
      r.rule = Rule::Nothing;
    else r.rule = Rule::UnknownWord;
  }
}

const TerrainRepair::TileRule& TerrainRepair::ruleOf(int a, int b) {
  const uint32_t id = t_[a][b];
  if (id >= rules_.size())
    StopRun(fb_, NonExistentTextureMessage(id));
  const TileRule& r = rules_[id];
  if (r.rule == Rule::Unused) StopRun(fb_, kUnusedTextureMessage);
  return r;
}

const std::string& TerrainRepair::entryOf(int a, int b) {
  const uint32_t id = t_[a][b];
  if (id >= list_.size())
    StopRun(fb_, NonExistentTextureMessage(id));
  return list_[id];
}

bool TerrainRepair::IsRepairTile(int a, int b) { return ruleOf(a, b).repairTile; }

void TerrainRepair::log(PostWork& w, std::string line) {
  if (w.lines) w.lines->push_back(std::move(line));
  else fb_.log(line);
}

void TerrainRepair::RepairByTerrainType(int a, int b, bool firstPass) { repairPost(inOrder_, a, b, firstPass); }

void TerrainRepair::BlendRepairedBlock(int a, int b) { blendBlock(inOrder_, a, b); }

void TerrainRepair::repairPost(PostWork& w, int a, int b, bool firstPass) {
  if (a < 1 || a > n2_ - 2 || b < 1 || b > n2_ - 2) return;
  const TileRule& r = ruleOf(a, b);
  const PostBlock block = RepairBlock(a, b);
  if (!firstPass) {
    if (r.pattern && IsSecondPassSea(r.pattern->code)) WriteBlockValues(g_, block, sea_, 0);
    return;
  }
  // The ring mean is only read by the patterns that use it.
  auto write = [&] { WriteBlockValues(g_, block, r.values, r.values.usesMean ? RingMean(g_, block) : 0); };
  switch (r.rule) {
    case Rule::Pattern:
      write();
      return finishBlock(w, a, b, block, r.pattern->clamp);
    case Rule::Coast0:
    case Rule::City:
    case Rule::Base:
      write();
      return finishBlock(w, a, b, block, true);
    case Rule::Coast:
      return finishBlock(w, a, b, block, true);
    case Rule::Nothing:
    case Rule::Unused:
      return;
    case Rule::UnknownWord:
      StopRun(fb_, "ERROR: Unknown terrain texture type found (" + std::string(TerrainTypeWord(list_[t_[a][b]])) + ")");
  }
}

void TerrainRepair::finishBlock(PostWork& w, int a, int b, const PostBlock& k, bool clamp) {
  if (clamp)
    for (int x = k.x0; x <= k.x3; ++x)
      for (int y = k.y0; y <= k.y3; ++y) g_[x][y] = std::max<int16_t>(g_[x][y], 1);
  blendBlock(w, a, b);
  const int16_t corner = g_[k.x0][k.y0];
  if (corner < 0 || corner > 9999) log(w, IntToStr(k.x0) + "|" + IntToStr(k.y0) + " elev " + IntToStr(corner));
}

void TerrainRepair::blendBlock(PostWork& w, int a, int b) {
  const PostBlock k = RepairBlock(a, b);
  int sum = 0, count = 0;
  for (int x = k.x0; x <= k.x3; ++x)
    for (int y = k.y0; y <= k.y3; ++y)
      if (x > 0 && x < n0_ && y > 0 && y < n0_) {
        sum += g_[x][y];
        ++count;
      }
  const int mean = count ? sum / count : 0;
  if (mean > 10000 || mean < 0) log(w, "elevation " + IntToStr(mean) + " numpoints " + IntToStr(count));
  if (!RampsFit(k, n0_)) return;

  constexpr std::array<std::array<int, 2>, 4> kSideNeighbour = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
  for (std::size_t s = 0; s < kBlockSides.size(); ++s)
    if (!IsRepairTile(a + kSideNeighbour[s][0], b + kSideNeighbour[s][1]))
      finishRampedSide(w, kBlockSides[s], RampBlockSide(g_, k, kBlockSides[s], w.ramp), mean);

  constexpr std::array<std::array<int, 2>, 4> kCornerNeighbour = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  for (std::size_t c = 0; c < kBlockCorners.size(); ++c)
    if (!IsRepairTile(a + kCornerNeighbour[c][0], b + kCornerNeighbour[c][1]))
      FillBlockCorner(g_, k, kBlockCorners[c]);
}

// The clamp of negative ramp posts to 0, with each side's own log lines.
void TerrainRepair::finishRampedSide(PostWork& w, BlockSide side, const std::vector<RampPost>& posts,
                                     int blockMean) {
  if (side == BlockSide::YMinus) {
    for (const RampPost& p : posts) {
      if (p.value <= 10000 && p.value >= 0) continue;
      log(w, "u_elevation " + IntToStr(blockMean) + " +noise 0 = " + IntToStr(p.value));
      log(w, "u_elevationdifference " + IntToStr(p.difference));
      const int ta = p.x / 4, tb = p.y / 4;
      log(w, entryOf(ta, tb) + " " + IntToStr(ta) + "|" + IntToStr(tb));
    }
    for (const RampPost& p : posts)
      if (g_[p.x][p.y] < 0) g_[p.x][p.y] = 0;
    return;
  }
  const char* prefix = side == BlockSide::YPlus ? "lo" : side == BlockSide::XMinus ? "le" : "ri";
  for (const RampPost& p : posts) {
    int16_t& v = g_[p.x][p.y];
    if (v < 0) v = 0;
    else if (v > 10000) {
      log(w, std::string(prefix) + "_elevation " + IntToStr(blockMean) + " +noise 0 = " + IntToStr(v));
      log(w, std::string(prefix) + "_elevationdifference " + IntToStr(posts.back().difference));
    }
  }
}

bool TerrainRepair::passCannotFail(bool firstPass) const {
  // Every id a pass may look up (centres, neighbours, the tiles named in
  // log lines) lies in this grid; an unknown word only fails as a centre
  // of the first pass.
  for (const uint32_t id : t_.values())
    if (id >= rules_.size() || rules_[id].rule == Rule::Unused) return false;
  if (firstPass)
    for (int a = 1; a < n2_ - 1; ++a)
      for (int b = 1; b < n2_ - 1; ++b)
        if (rules_[t_[a][b]].rule == Rule::UnknownWord) return false;
  return true;
}

void TerrainRepair::RunPassInOrder(bool firstPass) {
  fb_.stagePosition(0);
  fb_.stage(n2_ - 1);
  for (int a = 0; a < n2_; ++a) {
    for (int b = 0; b < n2_; ++b) repairPost(inOrder_, a, b, firstPass);
    fb_.stagePosition(a + 1);
  }
  fb_.stagePosition(0);
}

void TerrainRepair::runFirstPassInBands(int threads) {
  // Post (a, b) must follow the posts (a - 1, b') and (a - 2, b') with
  // b' <= b + 2, so the posts are taken in steps of u = b + 2a: each of
  // those has a step no later than (a, b), and comes first within a step
  // because the columns of a step go in order. The columns are cut into
  // narrow bands and the steps into ranges; a band does its ranges in
  // order (a outer, b inner within each), range j once the band before it
  // has done range j, so neighbouring bands work side by side one range
  // apart and share posts only at their borders. A thread takes whichever
  // band can go on, does what it can of it and lets it go when it has to
  // wait, so that a thread that loses its core holds up only its own band
  // and those behind it, not the threads.
  constexpr int kSkew = 2, kBandColumns = 16, kStep = 16;
  const int bands = (n2_ + kBandColumns - 1) / kBandColumns;
  const int ranges = (n2_ - 1 + kSkew * (n2_ - 1)) / kStep + 1;
  struct alignas(64) Band {
    std::atomic<int> done{0};         // ranges done; all of them once the band is finished
    std::atomic<bool> taken{false};   // a thread is working on it
    int last = 0;                     // the ranges from here on hold none of its posts
  };
  std::vector<Band> band(static_cast<std::size_t>(bands));
  for (int k = 0; k < bands; ++k) {
    const int a0 = k * kBandColumns, a1 = std::min(n2_, a0 + kBandColumns);
    band[std::size_t(k)].done = kSkew * a0 / kStep;  // the ranges before hold none of its posts
    band[std::size_t(k)].last = (kSkew * (a1 - 1) + n2_ - 1) / kStep + 1;
  }
  std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(n2_));
  std::atomic<int> finished{0}, lowest{0};  // bands finished; none below `lowest` is left
  std::atomic<bool> failed{false};
  // How far band k may go: the ranges its predecessor has done.
  auto limitOf = [&](int k) { return k == 0 ? ranges : band[std::size_t(k) - 1].done.load(std::memory_order_acquire); };
  // Does band k's ranges while its predecessor lets it; true when it is finished.
  auto advance = [&](PostWork& w, int k) {
    Band& me = band[std::size_t(k)];
    const int a0 = k * kBandColumns, a1 = std::min(n2_, a0 + kBandColumns);
    for (int j = me.done.load(std::memory_order_relaxed); j < me.last && j < limitOf(k); ++j) {
      const int u0 = j * kStep, u1 = u0 + kStep;
      for (int a = a0; a < a1; ++a) {
        w.lines = &lines[std::size_t(a)];
        const int b1 = std::min(n2_, u1 - kSkew * a);
        for (int b = std::max(0, u0 - kSkew * a); b < b1; ++b) repairPost(w, a, b, true);
      }
      me.done.store(j + 1 == me.last ? ranges : j + 1, std::memory_order_release);
    }
    return me.done.load(std::memory_order_relaxed) == ranges;
  };
  // Moves `lowest` past the bands that are finished.
  auto passFinished = [&] {
    int low = lowest.load();
    while (low < bands && band[std::size_t(low)].done.load() == ranges)
      if (lowest.compare_exchange_weak(low, low + 1)) ++low;
  };
  ForEachTask(threads, threads, [&](long long) {
    PostWork w;
    try {
      while (finished.load(std::memory_order_acquire) < bands && !failed.load(std::memory_order_relaxed)) {
        bool worked = false;
        for (int k = lowest.load(std::memory_order_relaxed); k < bands; ++k) {
          Band& b = band[std::size_t(k)];
          if (b.done.load(std::memory_order_acquire) >= limitOf(k) || b.taken.exchange(true, std::memory_order_acquire))
            continue;
          // Taken: its state is this thread's until it is let go.
          if (b.done.load(std::memory_order_relaxed) < limitOf(k)) {
            worked = true;
            if (advance(w, k)) {
              finished.fetch_add(1, std::memory_order_acq_rel);
              passFinished();
            }
          }
          b.taken.store(false, std::memory_order_release);
          if (worked) break;
        }
        // Nothing could go on: the waits are short (a band is about one
        // range behind the one before it), so the core is given away
        // rather than slept on.
        if (!worked) std::this_thread::yield();
      }
    } catch (...) {
      failed = true;  // the other threads stop
      throw;
    }
  });
  for (int a = 0; a < n2_; ++a) {
    for (const std::string& line : lines[std::size_t(a)]) fb_.log(line);
    fb_.stagePosition(a + 1);
  }
}

void TerrainRepair::RunPass(bool firstPass, int threads) {
  // A band waits for the one before it, so one thread that loses its core
  // holds up all that follow; beyond a few bands that costs more than it gains.
  constexpr int kMostBands = 8;
  threads = std::min(WorkerThreads(threads, n2_, 16), kMostBands);
  if (threads == 1 || !passCannotFail(firstPass)) return RunPassInOrder(firstPass);
  fb_.stagePosition(0);
  fb_.stage(n2_ - 1);
  if (firstPass) {
    runFirstPassInBands(threads);
  } else {
    // The second pass writes only constants into the blocks, reading no
    // elevation, so its posts can run in any order.
    ForSlices(n2_, threads, [&](long long a0, long long a1) {
      PostWork w;
      for (int a = int(a0); a < a1; ++a)
        for (int b = 0; b < n2_; ++b) repairPost(w, a, b, false);
    });
    for (int a = 0; a < n2_; ++a) fb_.stagePosition(a + 1);
  }
  fb_.stagePosition(0);
}

}  // namespace tessaret
