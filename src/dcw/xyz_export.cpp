/*
 * Reads exported text line by line, letting the key at the start of a line decide its meaning, and
 * turns the features into binary records. ConvertXyzLines runs one general reader controlled by a
 * row of the XyzLineMembers table, while place points and aeronautical points have loops of their
 * own. In the first two an empty line completes a feature; in the last each coordinate line is a
 * record. All of them collect their output in a DbWriter, which puts nothing on disk until finish,
 * so an exception on the way leaves the earlier output file in place.
 */
#include "dcw/xyz_export.h"

#include <algorithm>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "dcw/e00_text.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

const NumberFormat kPoint{'.'};

// Keys every line and area member ignores; "e00_cent" is added per member.
const std::vector<std::string> kCommonIgnored = {"BORDER_C", "BORDER_S", "FILL_COL", "FILL_STY", "PERIMETE", "POINT_SY",
                                                 "e00_anno", "e00_text", "LINE_WID", "LINE_COL", "LINE_STY", "CLOS",
                                                 "AREA",     "FNOD",     "TNOD",     "LPOL",     "RPOL",     "LENG",
                                                 "ISLA",     "NAME"};

// The centre key is a parameter because keys compare case-sensitively and one member needs it in
// capitals.
std::vector<std::string> Ignored(std::initializer_list<std::string> more, const char* centre = "e00_cent") {
  std::vector<std::string> keys = kCommonIgnored;
  keys.push_back(centre);
  keys.insert(keys.end(), more);
  return keys;
}

// A prefix test: a line shorter than the key does not match, and a short key such as "AREA" also
// matches longer names that begin with it. The order in which callers test their keys therefore
// matters.
bool HasKey(const std::string& line, const std::string& key) { return line.compare(0, key.size(), key) == 0; }
bool HasAnyKey(const std::string& line, const std::vector<std::string>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return HasKey(line, k); });
}
// The value of an eight-character key: from the 10th character on.
std::string Value8(const std::string& line) { return line.size() > 9 ? line.substr(9) : std::string(); }

// `index` counts from 0, the message from 1.
UsageError LineProblem(const fs::path& file, std::size_t index, const std::string& what) {
  return UsageError(file.string() + " line " + std::to_string(index + 1) + ": " + what);
}

// The output: placeholder count, records, and the final count at offset 0.
class DbWriter {
 public:
  DbWriter(const fs::path& path, Feedback& fb) : path_(path) {
    fb.log("Saving to " + path.string());
    out_.i32(0);
  }
  // Counts the record before its fields are written, so call it once per record and write all
  // fields straight after.
  ByteWriter& record() {
    ++count_;
    return out_;
  }
  int32_t count() const { return count_; }
  // Puts the count over the four placeholder bytes, then writes the file in one go. Without this
  // call there is no output.
  void finish() {
    PutU32(out_.bytes().data(), uint32_t(count_));
    WriteFileAtomic(path_, out_.bytes());
  }

 private:
  fs::path path_;
  ByteWriter out_;
  int32_t count_ = 0;
};

void WritePoints(ByteWriter& w, const std::vector<std::pair<double, double>>& points) {
  w.i32(int32_t(points.size()));
  for (const auto& [x, y] : points) {
    w.f32(float(x));
    w.f32(float(y));
  }
}

// The length has to fit the single byte in front of the name, hence the cut at 255.
void WriteName(ByteWriter& w, const std::string& name, Feedback& fb) {
  const std::size_t n = std::min<std::size_t>(name.size(), 255);
  if (name.size() > 255)
    fb.log("name of " + std::to_string(name.size()) + " characters written with its first 255: " + name.substr(0, 255));
  w.u8(uint8_t(n));
  for (std::size_t k = 0; k < n; ++k) w.u8(uint8_t(name[k]));
}

// Progress of one input file: the stage bar over its lines.
class LineProgress {
 public:
  LineProgress(std::size_t lines, Feedback& fb) : fb_(fb) {
    fb_.stagePosition(0);
    fb_.stage(int64_t(lines));
  }
  void step(std::size_t index) {
    if ((index + 1) % 4096 == 0) fb_.stagePosition(int64_t(index + 1));
  }

 private:
  Feedback& fb_;
};

// One feature of a line member while its lines are read.
struct LineFeature {
  bool selected = false;
  uint8_t kind = 1;
  // Not reset between features, so a feature without a type line takes the type read before it.
  int type = 0;
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<std::string, std::string>> texts;  // populated places
};

void ConvertLineFile(const XyzLineMember& m, const fs::path& file, DbWriter& out, LineFeature& f, Feedback& fb) {
  const auto lines = ReadLines(file);
  // A feature ends with its file; only its type carries over to the next.
  f.selected = false;
  f.points.clear();
  f.texts.clear();
  LineProgress progress(lines.size(), fb);
  // The step expression runs after `continue` as well, and i - 1 is the line just finished.
  for (std::size_t i = 0; i < lines.size(); ++i, progress.step(i - 1)) {
    const std::string& line = lines[i];
    if (HasKey(line, "DESCRIPT")) {
      // A new description drops whatever was gathered, including coordinates of a feature that was
      // not selected.
      f.points.clear();
      f.texts.clear();
      f.selected = false;
      // The whole line must match, not just its key. A feature matching no description is still
      // read to its end but gives no record.
      for (const auto& d : m.descriptions)
        if (line == d.line) f.selected = true, f.kind = d.kind;
    } else if (HasAnyKey(line, m.ignored)) {
    } else if (HasKey(line, m.typeKey)) {
      // With the roads member "RDLNTYPE=5" gives 5, the text from the 10th character on, while a
      // bare "RDLNTYPE=" gives that member's 2. A member without such a value passes the empty
      // text to StrToInt.
      f.type = (line == m.typeKey + "=" && m.emptyTypeValue) ? *m.emptyTypeValue : StrToInt(Value8(line));
    } else if (!line.empty()) {
      const auto fields = SplitTokens(line, ';');
      if (m.readsWhenWriting) {
        if (fields.size() < 2) {
          fb.log("# " + line + " #");
          continue;
        }
        if (fields[1] == "55.77502100") fb.log(std::string("55.77502100 ") + (f.selected ? "-1" : "0"));
        // Kept as text, so numbers are parsed only for features that are really written.
        f.texts.emplace_back(fields[0], fields[1]);
      } else {
        if (fields.size() < 2) throw LineProblem(file, i, "a coordinate line needs x;y, found '" + line + "'");
        // Parsed at once, even for features that are not selected, so a bad number there also ends
        // the conversion.
        f.points.emplace_back(StrToFloat(fields[0], kPoint), StrToFloat(fields[1], kPoint));
      }
    } else if (f.selected && (!m.onlyTypeOne || f.type == 1)) {
      if (m.readsWhenWriting) {
        f.points.clear();
        for (const auto& [x, y] : f.texts) {
          f.points.emplace_back(StrToFloat(x, kPoint), StrToFloat(y, kPoint));
          if (y == "55.77502100") fb.log("added");
        }
      }
      if (f.points.empty()) throw LineProblem(file, i, "the feature ending here has no coordinate lines");
      ByteWriter& w = out.record();
      // The fields in front of the points depend on the layout: LineOrArea has kind and type,
      // TypedLine only the type, PlainLine neither.
      if (m.layout == XyzLayout::LineOrArea) w.u8(f.kind);
      if (m.layout != XyzLayout::PlainLine) w.u8(Low8(f.type));
      WritePoints(w, f.points);
      // A feature is written once, also when more empty lines follow it.
      f.selected = false;
    }
  }
  fb.stagePosition(int64_t(lines.size()));
}

}  // namespace

// Built on the first call and shared afterwards. The entries are positional, so they must follow
// the field order of XyzLineMember; the two closing flags are onlyTypeOne and readsWhenWriting.
const std::vector<XyzLineMember>& XyzLineMembers() {
  static const std::vector<XyzLineMember> members = [] {
    const std::string dcw = "e:\\wip\\SrtmDev\\DCW";
    const std::string railDir = dcw + "\\DCW Railroads and Utilities and Transportation\\World";
    const XyzDescription line{"DESCRIPTION=Unknown Line Type", 1};
    std::vector<XyzLineMember> m;
    // No value for an empty type here, unlike the other members, and only features of type 1 are
    // written.
    m.push_back({"xyz-drainage", "btnDrainageClick", "Drainage (rivers)", "Convert .xyz", dcw + "\\drainage.db", dcw,
                 {line}, "DNLNTYPE", std::nullopt, XyzLayout::PlainLine, Ignored({"DNNE", "DNPYTYPE", "DNLNSTAT"}),
                 true, false});
    m.push_back({"xyz-railroads", "btnRailroadsClick", "Railroads", "Convert .xyz", dcw + "\\railroads.db", railDir,
                 {line}, "RRLNTYPE", 1, XyzLayout::TypedLine, Ignored({"RRLI", "RRLINE_I", "LAYE", "RRLNSTAT"}), false,
                 false});
    m.push_back({"xyz-utilities", "btnUtilitiesClick", "Utilities", "Convert .xyz", dcw + "\\utilities.db", railDir,
                 {line}, "UTLNTYPE", 1, XyzLayout::TypedLine, Ignored({"UTLI", "RRLINE_I", "LAYE", "RRLNSTAT"}), false,
                 false});
    m.push_back({"xyz-roads", "btnRoadsClick", "Roads", "Convert .xyz", dcw + "\\roads.db", dcw, {line}, "RDLNTYPE", 2,
                 XyzLayout::TypedLine, Ignored({"RDLI", "DNPYTYPE", "RDLNSTAT"}), false, false});
    // Two descriptions select features: lines get kind 1 and areas kind 0, which the LineOrArea
    // layout stores ahead of the type.
    m.push_back({"xyz-places-polygon", "btnPPPolyClick", "Populated places", "Polygon",
                 dcw + "\\cityLineAndPolygon.db", dcw, {line, {"DESCRIPTION=Unknown Area Type", 0}}, "PPPYTYPE", 1,
                 XyzLayout::LineOrArea, Ignored({"RDLI", "DNPYTYPE", "PPPO", "RDLNSTAT"}, "E00_CENT"), false, true});
    return m;
  }();
  return members;
}

// All input files go into one output with a single running count. If `next` gives no file at all,
// the output is still written, with a count of 0.
int32_t ConvertXyzLines(const XyzLineMember& member, const fs::path& output, const NextInputFile& next, Feedback& fb) {
  DbWriter out(output, fb);
  LineFeature feature;  // the type carries over from feature to feature, file to file
  while (const auto file = next()) {
    ConvertLineFile(member, *file, out, feature, fb);
    fb.log("numRecords: " + IntToStr(out.count()));
  }
  out.finish();
  fb.log("numRecords: " + IntToStr(out.count()));
  return out.count();
}

int32_t ConvertXyzPlacePoints(const fs::path& output, const NextInputFile& next, Feedback& fb) {
  DbWriter out(output, fb);
  // Name and type live outside the file loop and keep their values until a later line sets them;
  // selection and points start afresh with each file.
  bool selected = false;
  int type = 0;
  std::string name;
  std::vector<std::pair<double, double>> points;
  const std::vector<std::string> ignored = {"POINT_SY", "PERIMETE", "PPPTFLAG", "AREA", "PPPO"};
  while (const auto file = next()) {
    const auto lines = ReadLines(*file);
    selected = false;  // a feature ends with its file
    points.clear();
    LineProgress progress(lines.size(), fb);
    for (std::size_t i = 0; i < lines.size(); ++i, progress.step(i - 1)) {
      const std::string& line = lines[i];
      if (HasKey(line, "DESCRIPT")) {
        points.clear();
        selected = line == "DESCRIPTION=Unknown Point Feature";
      } else if (HasAnyKey(line, ignored)) {
      } else if (HasKey(line, "PPPTNAME")) {
        name = Value8(line);
        if (name.empty()) name = "NO NAME";
      } else if (HasKey(line, "NAME")) {
        // The value begins after the five characters of "NAME=", not at the 10th character as with
        // the longer keys.
        name = line.size() > 5 ? line.substr(5) : std::string();
        if (name.empty()) name = "NO NAME";
      } else if (HasKey(line, "PPPTTYPE")) {
        type = line == "PPPTTYPE=" ? 3 : StrToInt(Value8(line));
      } else if (!line.empty()) {
        const auto f = SplitTokens(line, ';');
        // A short line and an unreadable number end in the same handler: the line is logged and
        // skipped. Both numbers are parsed before the point is added, so no half-read point
        // remains.
        try {
          if (f.size() < 2) throw ConversionError("");
          points.emplace_back(StrToFloat(f[0], kPoint), StrToFloat(f[1], kPoint));
        } catch (const ConversionError&) {
          fb.log("# " + line + " #");
        }
      } else if (selected) {
        if (points.empty()) throw LineProblem(*file, i, "the point feature ending here has no point");
        ByteWriter& w = out.record();
        WriteName(w, name, fb);
        // Extra points are reported, but only the first is stored, since the record has room for
        // one.
        if (points.size() != 1) fb.log("ERROR: " + IntToStr(int64_t(points.size())) + " iNumPoints <> 1!");
        w.u8(Low8(type));
        w.f32(float(points[0].first));
        w.f32(float(points[0].second));
        // Further empty lines after this one must not write the feature again.
        selected = false;
      }
    }
    fb.stagePosition(int64_t(lines.size()));
    fb.log("numRecords: " + IntToStr(out.count()));
  }
  out.finish();
  fb.log("numRecords: " + IntToStr(out.count()));
  return out.count();
}

// Name and type lines only set the current values, and each coordinate line writes a record with
// whatever was set last. They therefore have to come before the coordinates they belong to.
int32_t ConvertXyzAeronautical(const fs::path& input, Feedback& fb) {
  const auto lines = ReadLines(input);
  DbWriter out(input.parent_path() / "aeronautical.db", fb);
  LineProgress progress(lines.size(), fb);
  const std::vector<std::string> ignored = {"DESCRIPT", "POINT_SY", "PERIMETE", "AEPOINT_", "AEPOINT#", "AEPOINT-",
                                            "AEPTVAL=", "AEPTDATE", "AEPTICAO", "AEPTDKEY", "AREA"};
  int type = 0;
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i, progress.step(i - 1)) {
    const std::string& line = lines[i];
    // Empty lines carry no meaning here, as no feature has to be closed.
    if (line.empty() || HasAnyKey(line, ignored)) continue;
    if (HasKey(line, "AEPTTYPE")) {
      type = StrToInt(Value8(line));
    } else if (HasKey(line, "AEPTNAME")) {
      name = Value8(line);
      if (name.empty()) name = "NO NAME";
    } else {
      const auto f = SplitTokens(line, ';');
      if (f.size() < 2) throw LineProblem(input, i, "a coordinate line needs x;y, found '" + line + "'");
      const double x = StrToFloat(f[0], kPoint), y = StrToFloat(f[1], kPoint);
      ByteWriter& w = out.record();
      WriteName(w, name, fb);
      w.u8(Low8(type));
      w.f32(float(x));
      w.f32(float(y));
    }
  }
  fb.stagePosition(int64_t(lines.size()));
  out.finish();
  return out.count();
}

}  // namespace tessaret
