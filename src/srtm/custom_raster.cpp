/*
 * Streams elevation rasters too large for memory from file to file, a row or a block at a time.
 * Two conversions read 16-bit samples row by row and write a mesh with an 8-byte header: one thins
 * five rows to two, the other takes every second post of an existing mesh. Two more functions work
 * on a headerless mesh: one writes it as zeros, the other copies a matrix into it in place. Sizes,
 * positions and free space are checked before the first byte is written, and the streamed outputs
 * are committed only after their last row or block.
 */
#include "srtm/custom_raster.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "platform/free_space.h"
#include "srtm/binary_reader.h"
#include "srtm/hgt_thinning.h"
#include "srtm/streaming_writer.h"

namespace tessaret {

namespace {

// A row buffer that keeps its old bytes where a short read leaves them.
struct RowBuffer {
  std::vector<uint8_t> bytes;
  // Starts as zeros, so samples that no read has ever reached count as height 0.
  explicit RowBuffer(std::size_t values) : bytes(2 * values, 0) {}
  int16_t operator[](std::size_t i) const { return GetI16(&bytes[2 * i]); }
};

// Reads one row; a short read shows "<name> not filled completely!".
void ReadRow(BinaryReader& in, RowBuffer& row, const std::string& name, const std::string& tag, Feedback& fb) {
  // After a short read the tail of the buffer still holds the row read into it before, and the
  // conversion uses those samples. At the end of the file nothing is read, so the whole earlier
  // row is used again.
  const std::size_t got = in.readSome(row.bytes);
  if (got < row.bytes.size())
    fb.message("Warning! " + name + " not filled completely! BytesRead: " + IntToStr(int64_t(got)) + " " + tag, "");
}

// Width first, then height, 4 bytes each; ResampleMesh250 reads them back in this order.
void WriteShortHeader(StreamingWriter& out, int32_t w, int32_t h) {
  ByteWriter header;
  header.i32(w);
  header.i32(h);
  out.write(header.bytes());
}

void WriteValues(StreamingWriter& out, const std::vector<int16_t>& values) {
  // The row is gathered first so that it goes out in a single write.
  ByteWriter b;
  for (int16_t v : values) b.i16(v);
  out.write(b.bytes());
}

// a x b + c, or nullopt where it leaves int64_t.
std::optional<int64_t> MulAdd(int64_t a, int64_t b, int64_t c) {
  int64_t product = 0, sum = 0;
  // The builtins return true on overflow. The product is tested first, so the sum is never formed
  // from a wrapped value.
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) return std::nullopt;
  return sum;
}

// Five source rows give two output rows, so a mesh of `height250` rows reads
// groups of five rows until it has them; each group must at least begin
// inside the raster, or the mesh would be made of nothing but warnings.
void CheckRasterHolds(const CustomMeshSettings& s, uint64_t fileBytes, const std::string& source) {
  // The caller has already refused widths below 1, so the divisions by rowBytes are sound.
  const uint64_t rowBytes = 2 * uint64_t(s.sourceWidth);
  // Rounded up: a last row that is only partly there counts, since ReadRow can work with it.
  const uint64_t fileRows = (fileBytes + rowBytes - 1) / rowBytes;
  // A negative declared height counts as 0 rows, which gives no groups and is always refused.
  const uint64_t rows = std::min<uint64_t>(fileRows, uint64_t(std::max(s.sourceHeight, 0)));
  // Both counts round up. With the default settings 18767 output rows need 9384 groups, and 46916
  // source rows give (46916 + 4) / 5 = 9384, the last group having just one row.
  const uint64_t groupsNeeded = (uint64_t(s.height250) + 1) / 2, groupsThere = (rows + 4) / 5;
  if (groupsNeeded > groupsThere)
    throw UsageError("a mesh of " + IntToStr(s.height250) + " rows needs " + IntToStr(int64_t(5 * groupsNeeded)) +
                     " rows of the raster, but " + source + " holds " + IntToStr(int64_t(fileRows)) + " rows of " +
                     IntToStr(s.sourceWidth) + " samples (" + IntToStr(s.sourceHeight) +
                     " declared), enough for at most " + IntToStr(int64_t(2 * groupsThere)) + "; nothing was written");
}

// The mesh file's path below the program folder; UsageError for a name that
// is absolute or climbs out of it ("../../x", "C:\\x").
std::filesystem::path BelowProgramFolder(const Paths& paths, const std::string& name) {
  std::string forward = name;
  for (char& c : forward)
    if (c == '\\') c = '/';
  // Normalising folds inner ".." parts, so "a/../../x" becomes "../x" and looking at the first
  // component is enough to see a climb. "a/.." becomes ".", which names the folder itself.
  const std::filesystem::path rel = std::filesystem::path(forward).lexically_normal();
  // On POSIX "C:/x" is an ordinary relative path, so the drive letter has to be looked for by
  // hand.
  const bool drive = forward.size() > 1 && forward[1] == ':';
  if (forward.empty() || drive || rel.is_absolute() || rel.empty() || *rel.begin() == ".." || rel == ".")
    throw UsageError("the mesh file " + name + " is not below the program folder " + paths.shown(paths.ExeDir) +
                     ": give a name inside it, such as mesh.250");
  return paths.native(paths.ExeDir + rel.string());
}

}  // namespace

// The order matters: the width check protects the divisor in CheckRasterHolds and the indexes in
// ThinLines, and every refusal comes before the writer is made and before GridWidth and GridHeight
// change.
void SaveCustom250Mesh(MeshState& mesh, const CustomMeshSettings& s, const Paths& paths, Feedback& fb) {
  fb.log("custom width: " + IntToStr(s.sourceWidth));
  fb.log("custom height: " + IntToStr(s.sourceHeight));
  fb.log("custom 250 width: " + IntToStr(s.width250));
  fb.log("custom 250 height: " + IntToStr(s.height250));
  fb.log("length(buffer0) " + IntToStr(s.sourceWidth));
  fb.log("length(buffer250) " + IntToStr(s.width250));
  fb.log("Custom250MeshWidth*2 " + IntToStr(2 * int64_t(s.width250)));
  const int pairs = s.width250 / 2;  // output values 0 .. width250 - 2 come from the thinning
  // ThinLines reads up to sample 5 (pairs - 1) + 3, so 5 x pairs samples must fit in a row. The
  // default width 20179 gives 10089 pairs, which need 50445 of the 50447 samples.
  if (s.width250 < 1 || s.height250 < 1 || s.sourceWidth < 1 || 5 * int64_t(pairs) > s.sourceWidth ||
      s.sourceWidth > (1 << 28) || s.width250 > (1 << 28))
    throw UsageError("a custom raster " + IntToStr(s.sourceWidth) + " samples wide cannot give rows of " +
                     IntToStr(s.width250) + " posts (at most 2 for every 5 samples)");
  const auto target = BelowProgramFolder(paths, s.output);
  BinaryReader in(paths.native(s.source));
  CheckRasterHolds(s, in.size(), in.path().string());
  // The header plus two rows of 2 x width250 bytes for each group. An odd height is rounded up:
  // 18767 rows in the header are followed by 18768 rows of data.
  RequireFreeSpaceFor(target, 8 + 4 * uint64_t(s.width250) * ((uint64_t(s.height250) + 1) / 2));
  mesh.GridWidth = s.sourceWidth;
  mesh.GridHeight = s.sourceHeight;
  StreamingWriter out(target);
  WriteShortHeader(out, s.width250, s.height250);
  RowBuffer a(s.sourceWidth), skip(s.sourceWidth), b(s.sourceWidth), c(s.sourceWidth);
  // The last element of both rows is never stored to, so it is written as 0 every time.
  std::vector<int16_t> row0(s.width250, 0), row1(s.width250, 0);
  fb.stage(s.height250);
  // Counts in 64 bits, so adding 2 cannot overflow for a height close to the largest int32_t.
  for (int64_t written = 0; written < s.height250; written += 2) {
    ReadRow(in, a, "Buffer0", "#00", fb);
    // Rows 1 and 4 of each group are read only to move on to the next one. Their byte count is
    // ignored, so a short read here gives no warning.
    in.readSome(skip.bytes);
    ReadRow(in, b, "Buffer0", "#02", fb);
    ReadRow(in, c, "Buffer1", "#03", fb);
    in.readSome(skip.bytes);
    ThinLines(ThinningForm::Raster, a, b, c, pairs, [&](int x, int r, int32_t v) {
      // With an even width250 the last pair also yields a value for the final column; it is
      // dropped to keep that column 0. With an odd width the pairs end before it.
      if (x < s.width250 - 1) (r == 0 ? row0 : row1)[x] = static_cast<int16_t>(v);
    });
    WriteValues(out, row0);
    WriteValues(out, row1);
    fb.stagePosition(written + 2);
  }
  out.commit();
  fb.stagePosition(0);
}

void ResampleMesh250(MeshState& mesh, int f, const Paths& paths, Feedback& fb) {
  if (f < 1) throw UsageError("the resampling factor must be 1 or more, not " + IntToStr(f));
  const std::string sourcePath = paths.ExeDir + "mesh.250";
  BinaryReader in(paths.native(sourcePath));
  uint8_t header[8];
  in.readExactly(header);
  const int32_t w = GetI32(header), h = GetI32(header + 4);
  // Only one whole row has to fit in the file; rows missing further down are met by ReadRow with a
  // warning.
  if (w < 2 || h < 0 || 2 * uint64_t(w) > in.size())
    throw UsageError(sourcePath + " says it holds " + IntToStr(w) + " x " + IntToStr(h) +
                     " posts, which does not fit its " + std::to_string(in.size()) + " bytes");
  mesh.GridWidth = w;
  mesh.GridHeight = h;
  // The factor sets only the output size, while the step stays 2. A row of 12 posts with f = 3
  // gives 4 values: posts 0, 2, 4 and then 0.
  const int32_t w2 = w / f, h2 = h / f;
  fb.log("input file size: " + IntToStr(2 * int64_t(w) * h));
  fb.log("CustomMeshWidth: " + IntToStr(w));
  fb.log("CustomMeshHeight: " + IntToStr(h));
  fb.log("Custom250MeshWidth: " + IntToStr(w2));
  fb.log("Custom250MeshHeight: " + IntToStr(h2));
  fb.log("length(buffer0) " + IntToStr(w));
  fb.log("length(buffer250) " + IntToStr(w2));
  fb.log("Custom250MeshWidth*2 " + IntToStr(2 * int64_t(w2)));
  // Keeps index 2i inside the row. It refuses f = 1 for rows of more than 2 posts; from f = 2 on
  // it always holds.
  if (2 * int64_t(w2 - 1) > w) throw UsageError("a factor of " + IntToStr(f) + " asks for more posts than a row has");
  if (w2 < 1 || h2 < 1)
    throw UsageError("a factor of " + IntToStr(f) + " leaves no post of the " + IntToStr(w) + " x " + IntToStr(h) +
                     " posts of " + sourcePath + " (" + IntToStr(w2) + " x " + IntToStr(h2) +
                     "); give a factor of at most " + IntToStr(std::max(1, std::min(w, h))) + "; nothing was written");
  const auto target = paths.native(paths.ExeDir + "mesh_resampled.250");
  RequireFreeSpaceFor(target, 8 + 2 * uint64_t(w2) * uint64_t(h2));
  StreamingWriter out(target);
  WriteShortHeader(out, w2, h2);
  RowBuffer row(w), skip(w);
  std::vector<int16_t> values(w2, 0);
  fb.stage(h2);
  for (int k = 0; k < h2; ++k) {
    ReadRow(in, row, "Buffer0", "#00", fb);
    for (int i = 0; i + 1 < w2; ++i) values[i] = row[2 * static_cast<std::size_t>(i)];
    if (w2 > 0) values[w2 - 1] = 0;
    WriteValues(out, values);
    // The odd row is read to pass over it, but unlike the skipped rows of SaveCustom250Mesh it is
    // reported when short.
    ReadRow(in, skip, "Buffer0", "#00", fb);
    fb.stagePosition(k + 1);
  }
  out.commit();
  fb.stagePosition(0);
}

void CreateCustomMesh(int customWidth, int customHeight, const std::string& path, const Paths& paths,
                      Feedback& fb) {
  const int64_t w = int64_t(customWidth) * 1200, h = int64_t(customHeight) * 1201;
  // Tested before multiplying, because two negative sizes would give a positive length.
  if (w < 0 || h < 0) throw UsageError("a custom mesh cannot have a negative size");
  const auto length = MulAdd(2 * w, h, 0);
  if (!length) throw UsageError("a custom mesh of " + IntToStr(w) + " x " + IntToStr(h) + " posts is too large");
  fb.log("flength " + IntToStr(*length));
  fb.log("custom width: " + IntToStr(w));
  fb.log("custom height: " + IntToStr(h));
  constexpr int kBlock = 72000;
  fb.log(IntToStr(kBlock));
  // Whole blocks are written until the length is reached.
  const auto target = paths.native(path);
  // The file ends on a block boundary, so the length is rounded up. A 1 x 1 mesh needs 2882400
  // bytes and takes 41 blocks, 2952000 bytes.
  RequireFreeSpaceFor(target, uint64_t(*length + kBlock - 1) / kBlock * kBlock);
  StreamingWriter out(target);
  const std::vector<uint8_t> zeros(kBlock, 0);
  fb.stage(*length / 36000);
  // A length of 0 writes no block at all and commits an empty file.
  while (static_cast<int64_t>(out.written()) < *length) {
    out.write(zeros);
    const int64_t written = static_cast<int64_t>(out.written());
    // True after every 256th block, which keeps the detail messages few.
    if (written % 18432000 == 0) fb.detail("fpos " + IntToStr(written) + ", " + IntToStr(*length));
    fb.stagePosition(written / 36000);
  }
  out.commit();
  fb.log("File written");
}

void LoadCustomMatrix(const std::string& matrix, int yStart, int customWidth, int xStart, const std::string& mesh,
                      const Paths& paths, Feedback& fb) {
  // The first product fits in 64 bits for any int, but multiplying by the width may not, hence
  // MulAdd. Row 1, width 10, column 2 gives 24020 + 4800 = 28820.
  const auto rowStart = MulAdd(int64_t(yStart) * 2402, customWidth, 0);
  const auto start = rowStart ? MulAdd(xStart, 2400, *rowStart) : std::nullopt;
  if (!start) throw UsageError("the start position of row " + IntToStr(yStart) + ", column " + IntToStr(xStart) +
                               " lies beyond any file");
  fb.log("startPos " + IntToStr(*start));
  if (*start < 0) throw UsageError("the start position " + IntToStr(*start) + " lies before the file");
  BinaryReader in(paths.native(matrix));
  const auto target = paths.native(mesh);
  // Neither created nor truncated: the mesh must exist, and bytes outside the copied range keep
  // their values.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("open", target.string(), std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The matrix is copied into the mesh; a copy past its end would leave a
  // hole as large as the start position (a sparse file of exabytes).
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError("open", target.string(), std::strerror(errno));
  // The start is known not to be negative here, so the cast to unsigned keeps its value.
  const uint64_t end = uint64_t(*start) + in.size(), meshBytes = uint64_t(st.st_size);
  if (end > meshBytes)
    throw UsageError("the matrix " + in.path().string() + " of " + IntToStr(int64_t(in.size())) +
                     " bytes copied from byte " + IntToStr(*start) + " on would end at byte " + IntToStr(int64_t(end)) +
                     ", past the end of the custom mesh " + target.string() + " (" + IntToStr(int64_t(meshBytes)) +
                     " bytes); make the mesh with create-custom-mesh or choose a smaller start; nothing was written");
  std::vector<uint8_t> block(204802);
  int64_t position = *start;
  // Each block goes to an explicit offset that advances by the bytes really read, so a short last
  // block is written at its own length. Blocks already written stay in the mesh if a later one
  // fails.
  for (std::size_t got; (got = in.readSome(block)) > 0; position += static_cast<int64_t>(got))
    if (::pwrite(fd, block.data(), got, position) != static_cast<ssize_t>(got))
      throw FileError("write", target.string(), std::strerror(errno));
  // Write errors that the system reports late surface here, before success is logged.
  if (::fsync(fd) != 0) throw FileError("write", target.string(), std::strerror(errno));
  fb.log("Write operation complete");
}

}  // namespace tessaret
