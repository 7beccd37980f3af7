// Level and offset files of a theater ("THEATER.L0" … "THEATER.L5" and
// "THEATER.O0" … "THEATER.O5").
//
// A level file is a flat array of post records; 16 x 16 posts make a segment
// of 256 consecutive records (row t outer, column o inner). The offset file
// holds one unsigned 32-bit byte offset per segment, segment rows outer. A
// stored segment may be named by several offset entries (shared segments).
//
// Every function here reads its files whole and gives the bytes of
// field-by-field access: a shared segment ends with the later entry's
// values, the flat test sees what earlier segments of the same pass wrote,
// and a failure (a segment past the end of the level file, a short offset
// file) raises FileError at the same point, leaving the files as they were.
// A changed level file is written whole as a new file beside the old one,
// flushed and renamed into place. Where the stored segments neither overlap
// nor run past the end (every real theater), each one's result depends only
// on itself and the entries naming it, so the segments are done on all
// cores in one pass from the old file to the new; other layouts go entry by
// entry through a LevelImage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/file_io.h"
#include "core/grids.h"

namespace tessaret {

namespace fs = std::filesystem;

// --- Formats -----------------------------------------------------------------

inline constexpr int kSegmentSide = 16;     // posts per segment side
inline constexpr int kSegmentPosts = 256;   // posts per segment
inline constexpr int kPostRecordSize = 9;   // bytes of a post record
inline constexpr int kSegmentBytes = kSegmentPosts * kPostRecordSize;  // 2304
inline constexpr int kOffsetEntrySize = 4;  // bytes of an offset entry

// Field offsets within a 9-byte post record (all little-endian).
inline constexpr int kTextureField = 0;    // unsigned 32-bit texture id
inline constexpr int kElevationField = 4;  // signed 16-bit, feet
inline constexpr int kBandField = 6;       // band code
inline constexpr int kAzimuthField = 7;    // normal azimuth byte
inline constexpr int kSlopeField = 8;      // normal slope byte

// The short record form: 2-byte texture id, 2-byte elevation, three bytes
// written as 0; segments laid out with a stride of 7.
inline constexpr int kShortPostRecordSize = 7;
inline constexpr int kShortTextureField = 0;    // unsigned 16-bit
inline constexpr int kShortElevationField = 2;  // signed 16-bit

struct PostRecord {
  uint32_t texture = 0;
  int16_t elevation = 0;
  uint8_t band = 0;
  uint8_t azimuth = 0;
  uint8_t slope = 0;
  bool operator==(const PostRecord&) const = default;
};
PostRecord GetPostRecord(const uint8_t* p);
void PutPostRecord(uint8_t* p, const PostRecord& r);

struct ShortPostRecord {
  uint16_t texture = 0;
  int16_t elevation = 0;
  bool operator==(const ShortPostRecord&) const = default;
};
ShortPostRecord GetShortPostRecord(const uint8_t* p);
void PutShortPostRecord(uint8_t* p, const ShortPostRecord& r);  // writes all 7 bytes

// Band code of an elevation in feet: 254 for e <= 0, 180 … 184 by band,
// 155 from 16400 on.
uint8_t ElevationBandCode(int16_t feet);

// A flat segment: all 256 stored elevations equal the first, none negative.
// `elevations` points at the elevation field of the first record; records
// are `stride` bytes apart.
bool IsFlatSegment(const uint8_t* elevations, int stride = kPostRecordSize);

// Offset file name of a level file: the last two characters cut and
// "O" + level digit appended ("...\THEATER.L2" gives "...\THEATER.O2").
// Works on Windows-style and native strings alike.
std::string OffsetFileName(const std::string& levelPath, int level);
std::string OffsetFileName(const std::string& levelPath, const std::string& levelDigit);
// The same for a native path; an existing file of that name in another
// case is found, as on Windows.
fs::path OffsetFileFor(const fs::path& levelPath, int level);

// --- Reading -----------------------------------------------------------------

struct LevelElevations {
  TSrtmGrid grid;        // grid order G[x][y], n x n
  int16_t highest = 100;  // HighestElevation after the read
  int16_t lowest = 100;   // LowestElevation after the read
};

// Reads the elevations of level `level` (n posts per side) from `levelPath`
// and its offset file (OffsetFileFor). Logs "numRecords: " + records and
// "highest: " + h + " lowest: " + l; the stage bar follows the offset file.
// The statistics start at 100 and follow every value compared as unsigned
// 16-bit. An offset file that names more segments than n allows raises
// FileError before any reading; a segment past the end of the level file
// or a last, partial offset entry raises it where the read fails.
LevelElevations ReadLevelElevations(const fs::path& levelPath, int level, int n, Feedback& fb);

// The level-2 texture ids as the Apply pipeline reads them: S x S entries
// (S = n / 16) stored directly in grid order into `grid`, which the caller
// has made n x n. A store outside `grid` logs x + " | " + y and the reading
// goes on. Stage bar: maximum the offset file size, position after every
// segment.
void ReadLevelTextures(const fs::path& levelPath, const fs::path& offsetPath, int n, TTextureGrid& grid,
                       Feedback& fb);
// The texture ids as the fixed-size readers take them: every offset entry
// into a file-order n x n grid, then ToGridOrder. Gives the same grid as the
// form above; more entries than n allows raise FileError before reading.
TTextureGrid ReadLevelTextures(const fs::path& levelPath, const fs::path& offsetPath, int n, Feedback& fb);

// --- Writing -----------------------------------------------------------------

// Writes level grid `grid` (grid order, n posts per side) into the level
// file: for each of the S x S offset entries in order, unless the segment is
// flat (as stored at that moment) and `skipFlatSegments` is set, every post
// gets elevation G[x][y], its band code and the normal bytes of
// ComputePostNormal(grid, x, y, n); texture ids stay. A post that cannot be
// written (outside `grid`) logs x + " | " + y and the writing goes on. The
// stage bar gets the offset file size as maximum and the offset position
// after every written segment. The offset file is only read.
void WriteLevel(const fs::path& levelPath, const fs::path& offsetPath, const TSrtmGrid& grid, int n,
                bool skipFlatSegments, Feedback& fb);
// WriteLevel up to its flush: the new level file is written beside the old
// one and returned uncommitted (empty when no segment was written). When the
// grid covers the level and its stored segments lie inside the file without
// overlapping, the segments are done on `threads` threads (0: every core)
// with the same bytes as in order.
NewFileBeside WriteLevelBeside(const fs::path& levelPath, const fs::path& offsetPath, const TSrtmGrid& grid, int n,
                               bool skipFlatSegments, Feedback& fb, int threads = 0);

}  // namespace tessaret
