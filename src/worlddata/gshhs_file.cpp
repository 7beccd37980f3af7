/*
 * Reads GSHHS shoreline files into either the world set, sorted by level, or the set of lakes and
 * ponds. Both loaders use one record walker, which decodes a record per call and converts
 * longitudes to the frame chosen when it was built. Their record counter also runs over records
 * that are not kept, since error messages and the fixed drops go by file position. The shoreline
 * loader changes the view only after the last record is decoded, so a damaged file leaves the view
 * as it was.
 */
#include "worlddata/gshhs_file.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

enum class Frame { Shifted, Standard };

// Walks the records of a file held in memory; every count is checked
// against the bytes left before anything is allocated.
class GshhsRecords {
 public:
  GshhsRecords(const std::filesystem::path& path, Frame frame)
      : path_(path), bytes_(ReadFileBytes(path)), frame_(frame) {}
  uint64_t size() const { return bytes_.size(); }
  uint64_t position() const { return pos_; }
  bool atEnd() const { return pos_ >= bytes_.size(); }

  // The next record, closing point dropped; `index` counts from 0.
  TGshhsPoly next(int64_t index) {
    const uint64_t start = pos_;
    const uint64_t left = bytes_.size() - pos_;
    if (left < kGshhsHeaderBytes)
      fail(index, start, "its header is cut short (" + std::to_string(left) + " of 40 bytes)");
    const uint8_t* h = bytes_.data() + pos_;
    TGshhsPoly p;
    p.Id = GetI32(h);
    const int32_t n = GetI32(h + 4);
    p.Level = GetI32(h + 8);
    p.West = longitude(GetI32(h + 12));
    p.East = longitude(GetI32(h + 16));
    p.South = static_cast<float>(GetI32(h + 20) / 1000000.0);
    p.North = static_cast<float>(GetI32(h + 24) / 1000000.0);
    // Stored in tenths of a km²: 1234 becomes 123.4.
    p.Area = static_cast<float>(GetI32(h + 28) * 0.1);
    p.Version = GetI32(h + 32);
    p.Greenwich = GetI16(h + 36);
    p.Source = GetI16(h + 38);
    // Whole points that fit after the header: 60 bytes left give (60 - 40) / 8 = 2. Checking the
    // count against this keeps a damaged record from causing a huge allocation or a read past the
    // buffer.
    const uint64_t room = (left - kGshhsHeaderBytes) / 8;
    if (n < 0) fail(index, start, "its point count " + std::to_string(n) + " is negative");
    if (static_cast<uint64_t>(n) > room)
      fail(index, start,
           "its point count " + std::to_string(n) + " is more than the rest of the file holds (" +
               std::to_string(room) + " points)");
    pos_ += kGshhsHeaderBytes;
    p.Points.resize(static_cast<std::size_t>(n));
    for (auto& pt : p.Points) {
      pt.x = longitude(GetI32(bytes_.data() + pos_));
      pt.y = static_cast<float>(GetI32(bytes_.data() + pos_ + 4) / 1000000.0);
      pos_ += 8;
    }
    p.NumPoints = n;
    return p;
  }

 private:
  float longitude(int32_t v) const { return frame_ == Frame::Shifted ? ShiftedLongitude(v) : StandardLongitude(v); }
  // Does not return, so the code after each check in next() can rely on that check having passed.
  [[noreturn]] void fail(int64_t index, uint64_t offset, const std::string& what) const {
    throw FileError("read", path_.string(),
                    "record " + std::to_string(index) + " at offset " + std::to_string(offset) + ": " + what +
                        "; this is no GSHHS shoreline file or it is damaged");
  }
  std::filesystem::path path_;
  std::vector<uint8_t> bytes_;
  Frame frame_;
  uint64_t pos_ = 0;
};

// Compares the converted floats exactly. A single point is kept, as it is both first and last, and
// NumPoints is lowered along with Points so that the two agree.
void DropClosingPoint(TGshhsPoly& p) {
  if (p.Points.size() >= 2 && p.Points.back() == p.Points.front()) {
    p.Points.pop_back();
    p.NumPoints = static_cast<int32_t>(p.Points.size());
  }
}

// Replaces the header's box, which the shift can turn round at the seam: 190 and 191 degrees
// become 179.4 and -179.6, so West would exceed East. A polygon without points keeps its header
// box.
void BoxFromPoints(TGshhsPoly& p) {
  if (p.Points.empty()) return;
  p.West = p.East = p.Points[0].x;
  p.South = p.North = p.Points[0].y;
  for (const auto& pt : p.Points) {
    p.West = std::min(p.West, pt.x);
    p.East = std::max(p.East, pt.x);
    p.South = std::min(p.South, pt.y);
    p.North = std::max(p.North, pt.y);
  }
}

// These are positions in the file counted from 0, not Id values, so they fit only a file with its
// records in the same order.
bool DroppedRecord(int64_t index) { return index == 34 || index == 134; }

}  // namespace

// The seam itself stays on the positive side: 190.6 degrees gives 180, 190.7 gives -179.9, and 0
// gives -10.6.
float ShiftedLongitude(int32_t v) {
  return static_cast<float>(v <= 190600000 ? v / 1000000.0 - 10.6 : v / 1000000.0 - 370.6);
}

// 180 degrees stays 180, and 350 becomes -10.
float StandardLongitude(int32_t v) {
  return static_cast<float>(v <= 180000000 ? v / 1000000.0 : v / 1000000.0 - 360.0);
}

TGshhsFile LoadGshhsShorelines(const std::filesystem::path& path, ViewState& view, Feedback& fb, PolyImage* image) {
  GshhsRecords records(path, Frame::Shifted);
  fb.stage(static_cast<int64_t>(records.size()));
  std::vector<TGshhsPoly> read;
  int64_t index = 0;
  for (; !records.atEnd(); ++index) {
    TGshhsPoly p = records.next(index);
    // Must come before DropClosingPoint, or the drawn line would lack its last stretch back to the
    // start.
    if (!DroppedRecord(index) && image) image->drawPolyline(p.Points);
    DropClosingPoint(p);
    BoxFromPoints(p);
    if (!DroppedRecord(index)) read.push_back(std::move(p));
    fb.stagePosition(static_cast<int64_t>(records.position()));
  }
  fb.log("fp " + std::to_string(index));
  fb.log("p " + std::to_string(read.size()));
  view.TdfGrid.resize(1202, 1202, 0);
  fb.stagePosition(0);
  fb.stage(kGshhsSetRoom);

  TGshhsFile set;
  set.Polys.reserve(std::max<std::size_t>(kGshhsSetRoom, read.size()));
  fb.log("set mode 4");
  // One pass over the records for each level, from the last record to the first. Records 0, 1, 2
  // with levels 1, 2, 1 end up in the order 1, 2, 0. A level outside 1 to 4 matches no pass and is
  // left out.
  for (int mode = 4; mode > 0;) {
    for (std::size_t k = read.size(); k-- > 0;)
      if (read[k].Level == mode) set.Polys.push_back(read[k]);
    --mode;
    fb.log("set mode " + std::to_string(mode));
  }
  // The padding consists of default polygons with level 0 and no points. Code that runs up to
  // Count must cope with them, and Count does not tell how many shorelines were loaded.
  if (set.Polys.size() < kGshhsSetRoom) set.Polys.resize(kGshhsSetRoom);
  set.Count = static_cast<int32_t>(set.Polys.size());
  fb.stagePosition(0);
  view.offsetX = view.offsetY = 0;
  return set;
}

TGshhsFile LoadGshhsLakes(const std::filesystem::path& path, Feedback& fb) {
  GshhsRecords records(path, Frame::Standard);
  fb.stage(static_cast<int64_t>(records.size()));
  TGshhsFile set;
  set.Polys.reserve(6671);
  int64_t index = 0;
  for (; !records.atEnd(); ++index) {
    TGshhsPoly p = records.next(index);
    DropClosingPoint(p);
    if (p.Level == 2 || p.Level == 4) {
      if (set.Polys.empty() && !p.Points.empty())
        fb.log(FormatGeneral(p.Points[0].x) + ", " + FormatGeneral(p.Points[0].y));
      // Only these four fields are carried over; box, area and the remaining header fields stay 0,
      // so nothing may use them to find or measure a lake in this set.
      TGshhsPoly kept;
      kept.Id = p.Id;
      kept.Level = p.Level;
      kept.NumPoints = p.NumPoints;
      kept.Points = std::move(p.Points);
      set.Polys.push_back(std::move(kept));
    }
    fb.stagePosition(static_cast<int64_t>(records.position()));
  }
  set.Count = static_cast<int32_t>(set.Polys.size());
  fb.log("fp " + std::to_string(set.Count));
  fb.log("p " + std::to_string(index));
  fb.log("gfile.n: " + std::to_string(set.Count));
  return set;
}

}  // namespace tessaret
