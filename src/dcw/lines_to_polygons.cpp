/*
 * Joins line pieces into rings of points by following shared end points, then writes the rings
 * out. Coast groups go through GroupPolygons, which starts a ring at each line still free and lets
 * ChainLines extend it. CityPolygons does its own simpler joining, with a separate array of used
 * marks. Both look lines up in a LineEndIndex whose cursors only move forward, so a line marked
 * used must stay used as long as that index serves.
 */
#include "dcw/lines_to_polygons.h"

#include <algorithm>

#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// The last point is left out because the next line of the chain begins with it; a line of one
// point adds nothing.
void AppendAllButLast(const std::vector<DbPoint>& from, std::vector<DbPoint>& to) {
  if (!from.empty()) to.insert(to.end(), from.begin(), from.end() - 1);
}

LineEnds EndsOf(const std::vector<DbPoint>& points) {
  if (points.empty()) return {};
  return {points.front(), points.back(), true};
}

}  // namespace

void ReverseLine(TLine& line) {
  std::reverse(line.points.begin(), line.points.end());
  std::swap(line.fromNode, line.toNode);
}

// Lines without points get an entry too, so that line numbers in the index equal positions in
// group.lines. Reversing a line later leaves the index valid, since its two ends stay the same.
LineEndIndex IndexGroup(const TLineGroup& group) {
  std::vector<LineEnds> ends;
  ends.reserve(group.lines.size());
  for (const TLine& l : group.lines) ends.push_back(EndsOf(l.points));
  return LineEndIndex(ends);
}

void ChainLines(TLineGroup& group, LineEndIndex& index, DbPoint end, TPolygon& polygon) {
  auto used = [&](int k) { return group.lines[std::size_t(k)].used; };
  // One frame per pending call: its end point, and whether its closed
  // lines have been taken (then it goes on with the line that leads away).
  struct Frame {
    DbPoint end;
    bool loopsTaken = false;
  };
  std::vector<Frame> stack = {{end}};
  while (!stack.empty()) {
    // Copied, because the push_back below may move the frames.
    const DbPoint e = stack.back().end;
    if (!stack.back().loopsTaken) {
      stack.back().loopsTaken = true;
      const int loop = index.firstLoop(e, used);
      if (loop >= 0) {
        TLine& l = group.lines[std::size_t(loop)];
        AppendAllButLast(l.points, polygon.points);
        l.used = true;
        // The new frame stands at the same point and takes the next closed line. With closed A and
        // B and open C at one point, the order is A, B, C; frames below later resume with
        // loopsTaken set and look for further open lines.
        stack.push_back({e});
        continue;
      }
    }
    const int k = index.firstTouching(e, used);
    if (k < 0) {
      stack.pop_back();
      continue;
    }
    TLine& l = group.lines[std::size_t(k)];
    if (l.points.back() == e) ReverseLine(l);
    AppendAllButLast(l.points, polygon.points);
    l.used = true;
    // Replacing the frame resets loopsTaken, so closed lines at the new point come first. The
    // stack grows with closed lines only, not with the length of the chain.
    stack.back() = {l.points.back()};  // the call's last step: go on from the far end
  }
}

std::vector<TPolygon> GroupPolygons(TLineGroup& group) {
  for (TLine& l : group.lines) l.used = false;
  LineEndIndex index = IndexGroup(group);
  std::vector<TPolygon> polygons;
  for (TLine& l : group.lines) {
    if (l.used) continue;
    // Marked before chaining, or a closed line would find itself again at its own end.
    l.used = true;
    TPolygon poly;
    AppendAllButLast(l.points, poly.points);
    if (!l.points.empty()) ChainLines(group, index, l.points.back(), poly);
    polygons.push_back(std::move(poly));
  }
  return polygons;
}

void LinesToPolygons(const fs::path& lineFile, const fs::path& polyFile, Feedback& fb) {
  TLineFile file = ReadLineFile(lineFile, fb);
  std::vector<TPolygon> polygons;
  const int64_t groups = int64_t(file.groups.size());
  fb.stage(groups);
  for (int64_t i = 0; i < groups; ++i) {
    TLineGroup& g = file.groups[std::size_t(i)];
    fb.log("creating polygons for group " + IntToStr(i) + "/" + IntToStr(groups - 1));
    fb.log("group has " + IntToStr(int64_t(g.lines.size())) + " lines");
    for (auto& p : GroupPolygons(g)) polygons.push_back(std::move(p));
    fb.stagePosition(i + 1);
  }
  fb.log("number of polygons " + IntToStr(int64_t(polygons.size())));
  for (const auto& p : polygons) fb.log("numpoints " + IntToStr(int64_t(p.points.size())));
  WriteFileAtomic(polyFile, PolygonFileBytes(polygons));
  fb.log("wrote " + IntToStr(int64_t(polygons.size())) + " polygons");
}

std::vector<TCityPolygon> CityPolygons(const std::vector<DbCityRecord>& records, Feedback& fb) {
  std::vector<TCityPolygon> areas;
  std::vector<std::vector<DbPoint>> lines;
  for (const auto& r : records) {
    if (r.kind == 0)
      areas.push_back({r.type, r.points});
    else
      lines.push_back(r.points);
  }
  fb.log(IntToStr(int64_t(lines.size())) + " lines and " + IntToStr(int64_t(areas.size())) + " polygons");
  std::vector<LineEnds> ends;
  for (const auto& l : lines) ends.push_back(EndsOf(l));
  LineEndIndex index(ends);
  std::vector<char> used(lines.size(), 0);
  auto isUsed = [&](int k) { return used[std::size_t(k)] != 0; };
  std::vector<TCityPolygon> polygons = std::move(areas);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (used[k]) continue;
    used[k] = 1;
    std::vector<DbPoint> points = lines[k];
    if (points.empty()) {
      polygons.push_back({1, {}});
      continue;
    }
    const DbPoint start = points.front();
    for (;;) {
      const DbPoint e = points.back();
      // Lines A-B and C-B give A, B, C: the second is found by its last point and read backwards.
      const int m = index.firstTouching(e, isUsed);
      if (m < 0) break;
      const auto& next = lines[std::size_t(m)];
      if (next.front() == e)
        points.insert(points.end(), next.begin() + 1, next.end());
      else
        points.insert(points.end(), next.rbegin() + 1, next.rend());
      used[std::size_t(m)] = 1;
    }
    // Only a ring that returned to its start has a repeated point to drop; an open chain keeps its
    // far end.
    if (points.back() == start) points.pop_back();
    polygons.push_back({1, std::move(points)});
  }
  fb.log(IntToStr(int64_t(polygons.size())) + " polygons");
  return polygons;
}

void CityLinesToPolygons(const fs::path& input, const fs::path& output, Feedback& fb) {
  const auto polygons = CityPolygons(ReadCityLineAndPolygonDb(input), fb);
  ByteWriter w;
  w.i32(int32_t(polygons.size()));
  for (const auto& p : polygons) {
    w.u8(p.type);
    w.i32(int32_t(p.points.size()));
    for (const auto& pt : p.points) {
      w.f32(pt.x);
      w.f32(pt.y);
    }
  }
  WriteFileAtomic(output, w.bytes());
}

}  // namespace tessaret
