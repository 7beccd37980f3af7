// Readers of the ".db" files of lines and areas: the plain-line files
// (drainage) and the populated-place lines and areas. Both start with an
// int32 record count; every count is checked against the file's size
// before anything is allocated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tessaret {

struct DbPoint {
  float x = 0, y = 0;
  bool operator==(const DbPoint&) const = default;
};

using DbLine = std::vector<DbPoint>;

// A plain-line file: records of int32 n and n points. FileError naming the
// file and the record for a count the file cannot hold or a file that ends
// inside a record.
std::vector<DbLine> ReadPlainLineDb(const std::filesystem::path& path);

struct DbCityRecord {
  uint8_t kind = 1;  // 1 line, 0 area
  uint8_t type = 0;
  DbLine points;
};
// "cityLineAndPolygon.db": records of uint8 kind, uint8 type, int32 n and
// n points. FileError as above.
std::vector<DbCityRecord> ReadCityLineAndPolygonDb(const std::filesystem::path& path);

}  // namespace tessaret
