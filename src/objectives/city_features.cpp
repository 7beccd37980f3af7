/*
 * Supplies the feature and the position offset for a city post from two fixed tables.
 * PickCityFeature draws a row and then a facing, while the offset is looked up separately by a row
 * number that the caller draws.
 */
#include "objectives/city_features.h"

namespace tessaret {

namespace {

struct Row {
  int ct, b3, b4;
};

// The row order is part of the result, since a drawn number selects a row by position. The array
// size comes from kCityFeatureKinds, so the constant and the rows must change together; missing
// rows would be filled with zeros.
constexpr std::array<Row, kCityFeatureKinds> kTable = {{
    {8, 59, 5},     {85, 59, 1},    {107, 19, 1},   {113, 59, 3},   {114, 21, 1},   //
    {157, 21, 2},   {442, 59, 4},   {449, 19, 3},   {451, 7, 1},    {636, 19, 2},   //
    {770, 19, 4},   {855, 19, 6},   {881, 59, 21},  {882, 59, 22},  {883, 59, 23},  //
    {884, 59, 24},  {885, 59, 25},  {886, 59, 26},  {888, 21, 3},   {889, 21, 4},   //
    {900, 19, 5},   {923, 59, 1},   {924, 59, 6},   {925, 59, 7},   {926, 59, 8},   //
    {927, 59, 9},   {928, 59, 10},  {929, 59, 11},  {930, 42, 1},   {931, 59, 17},  //
    {932, 59, 18},  {933, 59, 19},  {934, 59, 20},  {941, 42, 2},   {942, 42, 3},   //
    {943, 42, 4},   {944, 42, 5},   {945, 42, 6},   {946, 42, 7},   {947, 42, 8},   //
    {948, 42, 9},   {952, 43, 1},   {953, 44, 1},   {961, 59, 27},  {962, 59, 28},  //
    {965, 59, 12},  {966, 59, 13},  {967, 59, 14},  {968, 59, 15},  {969, 59, 16},  //
    {1798, 63, 5},  {1047, 59, 29}, {1790, 38, 3},  {860, 21, 5},   {867, 21, 6},   //
    {1259, 21, 7},  {1270, 59, 30}, {1284, 32, 6},  {1287, 32, 9},  {1288, 32, 10}, //
    {1303, 44, 2},  {1304, 62, 1},  {1305, 62, 2},  {1306, 62, 3},  {1307, 63, 1},  //
    {1308, 63, 2},  {1309, 63, 3},  {1310, 63, 4},  {1452, 19, 7},  {1789, 38, 2},  //
}};

// The steps are multiples of 328.084 feet, which is 100 metres: -656.168 is 200 metres back. The L
// suffix keeps extended precision until the position is rounded to a float.
constexpr std::array<FeetOffset, kCityFeatureOffsets> kOffsets = {{
    {0.0L, 0.0L},
    {-656.168L, 984.252L},
    {-328.084L, -656.168L},
    {984.252L, -1312.336L},
    {328.084L, 328.084L},
    {1312.336L, 0.0L},
    {-984.252L, -328.084L},
}};

}  // namespace

// The index is not checked; k must be 0 to 69 here and 0 to 6 for the offsets.
CityFeature CityFeatureRow(int k) { return {kTable[k].ct, kTable[k].b3, kTable[k].b4, 0}; }
FeetOffset CityFeatureOffset(int k) { return kOffsets[k]; }

CityFeature PickCityFeature(Random& random) {
  random.draw(kCityFeatureKinds);
  CityFeature f = CityFeatureRow(random.range(0, kCityFeatureKinds));
  random.draw(4);
  // A draw of 3 gives 270 degrees.
  f.facing = 90 * random.range(0, 4);
  return f;
}

}  // namespace tessaret
