/*
 * Decodes the binary class table into text cells and joins them into lines. ShowCtRecords reads
 * the file and passes its bytes to ReadCtRecords, which checks the size before it decodes anything
 * and then walks each record field by field. One table of widths and kinds drives that walk, and
 * the headings follow the same order. CtTableLines works on the finished table alone.
 */
#include "objectives/ct_records.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

enum class Kind { Unsigned, Float };
// The reader advances by these widths, so the forty of them must add up to kCtRecordSize: they
// come to 81. A wrong width would shift the fields after it.
struct Field {
  int width;
  Kind kind;
};

// Widths of the forty fields of a record, in order.
constexpr std::array<Field, kCtFields> kFields = {{
    {2, Kind::Unsigned}, {4, Kind::Unsigned}, {2, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned},
    {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {2, Kind::Unsigned},
    {4, Kind::Unsigned}, {4, Kind::Unsigned}, {4, Kind::Float},    {4, Kind::Float},    {4, Kind::Float},
    {4, Kind::Unsigned}, {4, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned},
    {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned},
    {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned}, {1, Kind::Unsigned},
    {2, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned},
    {2, Kind::Unsigned}, {2, Kind::Unsigned}, {2, Kind::Unsigned}, {1, Kind::Unsigned}, {4, Kind::Unsigned},
}};

// Floats are read as four bytes whatever the width says, and the number format affects them alone.
// Any integer width other than 1 or 2 is read as 32 bits.
std::string Cell(const uint8_t* p, const Field& f, NumberFormat fmt) {
  if (f.kind == Kind::Float) return FormatGeneral(GetF32(p), fmt);
  switch (f.width) {
    case 1: return IntToStr(p[0]);
    case 2: return IntToStr(GetU16(p));
    default: return IntToStr(GetU32(p));
  }
}

}  // namespace

const std::array<std::string, kCtFields>& CtHeadings() {
  // Entry c names field c of kFields, so the two must be kept in step.
  static const std::array<std::string, kCtFields> headings = {
      "ID", "Coll Rad", "Coll Type", "Domain", "Class", "Type", "Sub Type", "Specific", "Mode", "Unk3",
      "Upd Rate", "Upd Tol", "Bubble Distance", "Upd Force Range", "Upd Mult", "Damage Seed", "Hit Points",
      "Maj Rev", "Min Rev", "Create Priority", "Manage Dom", "Transferable", "Private", "Tangible", "Collidable",
      "Global", "Persistant", "Unk11a", "Unk11b", "Unk11c", "Graphics Data Offset 1", "Graphics Data Offset 2",
      "Graphics Data Offset 3", "Graphics Data Offset 4", "Graphics Data Offset 5", "Graphics Data Offset 6",
      "Graphics Data Offset 7", "Alt Index", "File Type", "File Index"};
  return headings;
}

CtTable ReadCtRecords(const std::vector<uint8_t>& bytes, const std::string& name, NumberFormat fmt) {
  // Must come before the subtractions below, which are unsigned and would wrap around for a
  // shorter file.
  if (bytes.size() < 2) throw FileError("read", name, "the file ends inside its 2-byte header");
  // A file of 164 bytes holds (164 - 2) / 81 = 2 records. With 170 bytes 6 are left over, and the
  // error names record 2, counting from 0.
  const std::size_t records = (bytes.size() - 2) / kCtRecordSize;
  if ((bytes.size() - 2) % kCtRecordSize != 0)
    throw FileError("read", name,
                    "record " + IntToStr(static_cast<int64_t>(records)) + " is cut short by the end of the file (" +
                        IntToStr(static_cast<int64_t>(bytes.size())) + " bytes are not a header and whole records of " +
                        IntToStr(kCtRecordSize) + ")");
  CtTable t;
  t.header = GetU16(bytes.data());
  // One row for the headings, one per record and a last one that holds nothing but its row number.
  // Two records give four rows.
  t.rows.resize(records + 2);
  for (int c = 0; c < kCtFields; ++c) t.rows[0][c + 1] = CtHeadings()[c];
  for (std::size_t r = 1; r < t.rows.size(); ++r) t.rows[r][0] = IntToStr(static_cast<int64_t>(r));
  for (std::size_t k = 0; k < records; ++k) {
    // Record 1 starts at byte 2 + 81 = 83 and fills row 2, since the headings occupy row 0.
    const uint8_t* p = bytes.data() + 2 + k * kCtRecordSize;
    for (int c = 0; c < kCtFields; ++c) {
      t.rows[k + 1][c + 1] = Cell(p, kFields[c], fmt);
      p += kFields[c].width;
    }
  }
  return t;
}

CtTable ShowCtRecords(const Paths& paths, NumberFormat fmt, Feedback& fb) {
  const std::string name = paths.F4Dir + kClassTableFile;
  const auto bytes = ReadFileBytes(paths.native(name));
  // Logged before the table is decoded, so the header value appears even if a cut record then
  // raises an error. The size test keeps the read within the data; a shorter file is reported by
  // ReadCtRecords.
  if (bytes.size() >= 2) fb.log("CT header: " + IntToStr(GetU16(bytes.data())));
  return ReadCtRecords(bytes, name, fmt);
}

std::vector<std::string> CtTableLines(const CtTable& table) {
  std::vector<std::string> lines;
  lines.reserve(table.rows.size());
  for (const CtRow& row : table.rows) {
    std::string line;
    // Empty cells keep their tab, so each line has 40 tabs and the columns stay aligned, in the
    // last row too.
    for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "\t" : "") + row[c];
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tessaret
