// Small e00 files of the subset the converters read, written by the tests.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tessaret::testing {

// A number as single-precision e00 writes it: " 1.0500000E+01".
inline std::string E00Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%14.7E", v);
  return buf;
}

inline std::string E00Int(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10ld", v);
  return buf;
}

struct E00Arc {
  long from = 1, to = 2;
  std::vector<std::pair<double, double>> points;
};

// An ARC coverage: header, section, arcs, terminator, EOS.
inline std::string E00ArcFile(const std::string& coverageUpper, const std::vector<E00Arc>& arcs) {
  std::string s = "EXP  0 /DATA/DCW/" + coverageUpper + "\nARC  2\n";
  long id = 1;
  for (const auto& a : arcs) {
    s += E00Int(id) + E00Int(id) + E00Int(a.from) + E00Int(a.to) + E00Int(0) + E00Int(0) +
         E00Int(long(a.points.size())) + "\n";
    for (std::size_t k = 0; k < a.points.size(); k += 2) {
      s += E00Number(a.points[k].first) + E00Number(a.points[k].second);
      if (k + 1 < a.points.size()) s += E00Number(a.points[k + 1].first) + E00Number(a.points[k + 1].second);
      s += "\n";
    }
    ++id;
  }
  s += E00Int(-1) + E00Int(0) + E00Int(0) + E00Int(0) + E00Int(0) + E00Int(0) + E00Int(0) + "\nEOS\n";
  return s;
}

struct E00Point {
  double x, y;
  std::string code;  // two characters wide: " A"
  std::string name;  // up to 60 characters; the first 28 stand on the record's first line
};

// A point coverage: LAB records and the PAT table that names them, in the
// layout that the export tools write: records of 112 characters, wrapped
// after 80.
inline std::string E00LabFile(const std::string& coverageUpper, const std::vector<E00Point>& points) {
  const std::string cover = coverageUpper.substr(0, coverageUpper.find('.'));
  std::string s = "EXP  0 /DATA/DCW/" + coverageUpper + "\nLAB  2\n";
  long id = 1;
  for (const auto& p : points) {
    s += E00Int(id++) + E00Int(0) + E00Number(p.x) + E00Number(p.y) + "\n";
    s += E00Number(p.x) + E00Number(p.y) + E00Number(p.x) + E00Number(p.y) + "\n";
  }
  s += E00Int(-1) + E00Int(0) + E00Number(0) + E00Number(0) + "\n";
  auto pad = [](std::string t, std::size_t w) {
    t.resize(w, ' ');
    return t;
  };
  s += "IFO  2\n" + pad(cover + ".PAT", 32) + "XX   6   6  78" + E00Int(long(points.size())) + "\n";
  s += "AREA              4-1   14-1  12 3 60-1  -1  -1-1                   1-\n";
  s += "PERIMETER         4-1   54-1  12 3 60-1  -1  -1-1                   2-\n";
  s += pad(cover + "#", 18) + "4-1   94-1   5-1 50-1  -1  -1-1                   3-\n";
  s += pad(cover + "-ID", 18) + "4-1  134-1   5-1 50-1  -1  -1-1                   4-\n";
  s += "CODE              2-1  174-1   2 1 20-1  -1  -1-1                   5-\n";
  s += "NAME             60-1  194-1  60 1 20-1  -1  -1-1                   6-\n";
  id = 1;
  for (const auto& p : points) {
    const std::string record = E00Number(0) + E00Number(0) + " " + E00Int(id) + " " + E00Int(id) + pad(p.code, 2) + pad(p.name, 60);
    s += record.substr(0, 80) + "\n" + record.substr(80) + "\n";
    ++id;
  }
  s += "EOI\nEOS\n";
  return s;
}

}  // namespace tessaret::testing
