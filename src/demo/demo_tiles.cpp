/*
 * Chooses a texture id for each terrain tile and writes the tile-set table those ids refer to. An
 * id packs a set number and a position within the set, and both directions of that mapping, as
 * well as the written table, read the one family list, so they agree as long as its order is
 * shared. Coast, lake and river tiles are picked by their neighbours, most others by hash. The
 * terrain's tiles must be final beforehand, since repainting one can change its neighbours' ids
 * too.
 */
#include "demo/demo_tiles.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/file_io.h"

namespace tessaret {

namespace {

// `digits` may hold at most 16 characters, because an id leaves 16 positions per set.
struct TileFamily {
  DemoTile kind;
  const char* prefix;  // the first seven characters of the code
  const char* digits;  // the last character of each tile, in set order
  uint8_t terrainType;
};

// One tile set per family, in the order of the sets in texture.bin.
constexpr std::array<TileFamily, 20> kFamilies{{
    {DemoTile::Coast, "HCOST00", "123456789ABCDEF", 1},
    {DemoTile::Coast, "HCOST73", "123456789ABCDEF", 1},
    {DemoTile::Sea, "HCOST79", "123456789ABCDEF", 1},
    {DemoTile::Lake, "HLAKEB8", "123456789ABCDEF", 2},
    {DemoTile::River, "HRIVR11", "0123456789ABCDEF", 3},
    {DemoTile::Swamp, "HSWAMA2", "123456789ABCDEF", 4},
    {DemoTile::Farm, "HFARMD2", "123456789ABCDEF", 5},
    {DemoTile::Forest, "HFORR22", "123456789ABCDEF", 6},
    {DemoTile::HighForest, "HFORR24", "123456789ABCDEF", 6},
    {DemoTile::Trees, "HTREE00", "123456", 6},
    {DemoTile::Valley, "HVALY00", "123456789", 7},
    {DemoTile::Paddy, "HPADR00", "1234", 7},
    {DemoTile::Bogs, "HBOGS00", "123", 4},
    {DemoTile::Hill, "HHILL00", "123456789ABCDEF", 8},
    {DemoTile::ForestTop, "HFTOP00", "12345678", 8},
    {DemoTile::Caps, "HCAPS00", "1234", 9},
    {DemoTile::Canyon, "HBRYC00", "12345", 8},
    {DemoTile::Arena, "HARNR00", "12", 10},
    {DemoTile::City, "HCITY00", "123456789ABCDEF", 11},
    {DemoTile::Base, "HBASE00", "1234", 12},
}};

// Row numbers in kFamilies, to be kept in step when rows move. Coast fills two rows and SetOf
// finds only the first, so the second needs its own constant.
constexpr uint32_t kCoastSet = 0, kCliffSet = 1, kSeaVariantSet = 2;

// Returns the first matching row; a kind without a row would fall back to set 0.
uint32_t SetOf(DemoTile kind) {
  for (uint32_t s = 0; s < kFamilies.size(); ++s)
    if (kFamilies[s].kind == kind) return s;
  return 0;
}

// Sets with fewer than 16 tiles leave gaps in the numbering. Set 4, position 3 is id 67.
uint32_t Id(uint32_t set, std::size_t position) { return 16 * set + static_cast<uint32_t>(position); }

// Position of the tile whose last character is `digit`.
std::size_t Position(uint32_t set, char digit) { return std::strchr(kFamilies[set].digits, digit) - kFamilies[set].digits; }

// Bit 0 north (b - 1), 1 east (a + 1), 2 south (b + 1), 3 west (a - 1).
template <class Pred>
int NeighbourMask(const Grid<DemoTile>& tiles, int a, int b, Pred pred) {
  // A neighbour beyond the edge of the grid sets no bit. A match to the north and west gives 1 + 8
  // = 9.
  constexpr int da[4] = {0, 1, 0, -1}, db[4] = {-1, 0, 1, 0};
  int mask = 0;
  for (int i = 0; i < 4; ++i) {
    const int na = a + da[i], nb = b + db[i];
    if (tiles.inside(na, nb) && pred(tiles[na][nb])) mask |= 1 << i;
  }
  return mask;
}

constexpr const char* kHex = "0123456789ABCDEF";

uint32_t TileId(const DemoTerrain& t, int a, int b, uint32_t seed) {
  const DemoTile kind = t.tiles[a][b];
  // Depends only on the seed and the tile's place, so the order in which tiles are visited doesn't
  // matter.
  const uint32_t pick = DemoHash(seed, a, b, 31);
  auto isSea = [](DemoTile k) { return k == DemoTile::Sea; };
  switch (kind) {
    // Open sea is normally the F tile of the coast set, id 14. About one in six tiles next to a
    // coast takes id 46 from the variant set instead.
    case DemoTile::Sea: {
      const bool nearCoast = NeighbourMask(t.tiles, a, b, [](DemoTile k) { return k == DemoTile::Coast; }) != 0;
      if (nearCoast && pick % 6 == 0) return Id(kSeaVariantSet, Position(kSeaVariantSet, 'F'));
      return Id(kCoastSet, Position(kCoastSet, 'F'));
    }
    case DemoTile::Coast: {
      // The mask of sea sides, written as a hex digit, is the tile's last character. Sea to the
      // north and east gives 3, found at position 2 because this set starts at 1.
      const int mask = NeighbourMask(t.tiles, a, b, isSea);
      // The highest of the tile's 16 posts decides: above 250 m the same shape comes from the
      // second coast set, 16 ids further on.
      int high = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) high = std::max<int>(high, t.metres[4 * a + i][4 * b + j]);
      const uint32_t set = high > 250 ? kCliffSet : kCoastSet;
      // Land with water on all four sides has no tile of its own; the one
      // with sea to the north stands in for it (F is the open-sea tile).
      return Id(set, Position(set, kHex[mask == 0 || mask == 15 ? 1 : mask]));
    }
    case DemoTile::Lake:
    case DemoTile::River: {
      const uint32_t set = SetOf(kind);
      // The mask marks the sides where the same water continues.
      int mask = NeighbourMask(t.tiles, a, b, [kind](DemoTile k) { return k == kind; });
      // The lake set has no 0 tile, so a lone lake tile borrows tile 1. The river set does have
      // one and needs no such step.
      if (kind == DemoTile::Lake && mask == 0) mask = 1;
      return Id(set, Position(set, kHex[mask]));
    }
    default: {
      const uint32_t set = SetOf(kind);
      // Here the neighbours play no part: with 15 tiles in the set, a pick of 31 gives position 1.
      return Id(set, pick % std::strlen(kFamilies[set].digits));
    }
  }
}

// The field is always 20 bytes, padded with zeros. A longer name is cut, and one of exactly 20
// characters has no closing zero.
void PutName(ByteWriter& w, const std::string& name) {
  uint8_t field[20] = {};
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 20));
  w.raw(field);
}

}  // namespace

TTextureGrid DemoTextureIds(const DemoTerrain& terrain, uint32_t seed) {
  const int n2 = terrain.tiles.width();
  TTextureGrid ids(n2, n2);
  for (int a = 0; a < n2; ++a)
    for (int b = 0; b < n2; ++b) ids[a][b] = TileId(terrain, a, b, seed);
  return ids;
}

// The reverse of Id: 46 splits into set 2 and position 14, giving "HCOST79F". Ids in a gap or past
// the last set give an empty string, such as 195, since set 12 has just three tiles.
std::string DemoTileCode(uint32_t id) {
  const uint32_t set = id / 16, position = id % 16;
  if (set >= kFamilies.size() || position >= std::strlen(kFamilies[set].digits)) return {};
  return std::string(kFamilies[set].prefix) + kFamilies[set].digits[position];
}

std::vector<uint8_t> DemoTextureBin(uint32_t seed) {
  uint32_t tiles = 0;
  // The total stands in the header ahead of the sets, so it takes a pass of its own.
  for (const TileFamily& f : kFamilies) tiles += static_cast<uint32_t>(std::strlen(f.digits));
  ByteWriter w;
  w.u32(static_cast<uint32_t>(kFamilies.size()));
  w.u32(tiles);
  for (uint32_t s = 0; s < kFamilies.size(); ++s) {
    const TileFamily& f = kFamilies[s];
    const auto count = static_cast<uint32_t>(std::strlen(f.digits));
    w.u32(count);
    w.u8(f.terrainType);
    // Tiles must be written in the order of `digits`, as an id's position counts along it.
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t h = DemoHash(seed, static_cast<int32_t>(s), static_cast<int32_t>(i), 41);
      PutName(w, std::string(f.prefix) + f.digits[i]);
      // One hash feeds all the fields of a tile through different shifts. It gives 0 to 2 areas
      // and 0 or 1 line; h = 21 means no area and one line.
      const uint32_t areas = h % 3, lines = (h >> 4) % 2;
      w.u32(areas);
      w.u32(lines);
      // Area and line records: a type and coordinates within the tile in
      // eighths, so that their text form is short and exact.
      for (uint32_t k = 0; k < areas; ++k) {
        w.u32((h >> (8 + k)) % 4);
        // Values run from 0 to 7.875 in steps of 0.125, so 13 becomes 1.625 without rounding.
        for (int c = 0; c < 3; ++c) w.f32(static_cast<float>((h >> (3 * c + k)) % 64) / 8.0f);
      }
      for (uint32_t k = 0; k < lines; ++k) {
        // Line types are 4 to 6, apart from the area types 0 to 3.
        w.u32(4 + (h >> 12) % 3);
        for (int c = 0; c < 5; ++c) w.f32(static_cast<float>((h >> (2 * c + 5)) % 64) / 8.0f);
      }
    }
  }
  return std::move(w.bytes());
}

}  // namespace tessaret
