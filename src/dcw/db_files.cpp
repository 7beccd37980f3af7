/*
 * Loads a .db file whole and decodes its records in order through DbReader, which keeps the read
 * position. The reads of single values do no bounds check, so need or a comparison with left() has
 * to come first. Both public readers take the record count, then that many records; bytes after
 * the last record are ignored.
 */
#include "dcw/db_files.h"

#include <string>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// Reads little-endian values from a whole file, with the file's name in
// every error.
class DbReader {
 public:
  explicit DbReader(const fs::path& path) : path_(path), bytes_(ReadFileBytes(path)) {}
  std::size_t left() const { return bytes_.size() - pos_; }
  void need(std::size_t n, const std::string& what) const {
    if (left() < n)
      throw FileError("read", path_.string(),
                      "the file ends inside " + what + " (" + std::to_string(left()) + " bytes left, " +
                          std::to_string(n) + " needed)");
  }
  uint8_t u8() { return bytes_[pos_++]; }
  int32_t i32() {
    const int32_t v = GetI32(bytes_.data() + pos_);
    pos_ += 4;
    return v;
  }
  float f32() {
    const float v = GetF32(bytes_.data() + pos_);
    pos_ += 4;
    return v;
  }
  // The record count at the start, no larger than the records of
  // `minRecordBytes` that the file can hold.
  int32_t count(std::size_t minRecordBytes) {
    need(4, "the record count");
    const int32_t n = i32();
    // The division gives the most records the rest could hold, so a false count fails before the
    // callers reserve memory. A city file with 30 bytes after the count holds at most 5 records of
    // 6 bytes.
    if (n < 0 || std::size_t(n) > left() / minRecordBytes)
      throw FileError("read", path_.string(),
                      "its record count " + std::to_string(n) + " does not fit a file of " +
                          std::to_string(bytes_.size()) + " bytes");
    return n;
  }
  DbLine points(const std::string& what) {
    need(4, what);
    const int32_t n = i32();
    if (n < 0 || std::size_t(n) > left() / 8)
      throw FileError("read", path_.string(),
                      what + " gives " + std::to_string(n) + " points, more than the " + std::to_string(left()) +
                          " bytes left hold");
    DbLine line(static_cast<std::size_t>(n));
    for (auto& p : line) {
      p.x = f32();
      p.y = f32();
    }
    return line;
  }

 private:
  fs::path path_;
  std::vector<uint8_t> bytes_;
  std::size_t pos_ = 0;
};

std::string RecordName(int32_t k) { return "record " + std::to_string(k + 1); }

}  // namespace

std::vector<DbLine> ReadPlainLineDb(const fs::path& path) {
  DbReader r(path);
  // The smallest record is its int32 point count with no points, 4 bytes.
  const int32_t n = r.count(4);
  std::vector<DbLine> lines;
  lines.reserve(std::size_t(n));
  for (int32_t k = 0; k < n; ++k) lines.push_back(r.points(RecordName(k)));
  return lines;
}

std::vector<DbCityRecord> ReadCityLineAndPolygonDb(const fs::path& path) {
  DbReader r(path);
  // Two bytes for kind and type plus the 4-byte point count make the smallest record.
  const int32_t n = r.count(6);
  std::vector<DbCityRecord> records;
  records.reserve(std::size_t(n));
  for (int32_t k = 0; k < n; ++k) {
    // Covers only the two u8 reads; points checks its own count.
    r.need(2, RecordName(k));
    DbCityRecord rec;
    rec.kind = r.u8();
    rec.type = r.u8();
    rec.points = r.points(RecordName(k));
    records.push_back(std::move(rec));
  }
  return records;
}

}  // namespace tessaret
