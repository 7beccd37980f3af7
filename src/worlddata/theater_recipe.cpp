/*
 * Turns the text of a theater recipe, "key=value" lines under section headings, into a checked
 * TheaterRecipe and works out which one-degree cells the theater touches. RecipeText first takes
 * in the whole text and refuses bad syntax, unknown or repeated keys and missing required ones.
 * ParseTheaterRecipe then draws typed values from it, checks that the named sources exist and
 * finally runs TheaterTileCover to reject a theater whose tiles cannot form one grid. Refusals
 * there go through RecipeText::fail, which puts the recipe's path and, where known, the line
 * number in front of the message.
 */
#include "worlddata/theater_recipe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "srtm/projection.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// The keys of each section; every one is optional unless `required`.
struct KeyDecl {
  const char* section;
  const char* key;
  bool required;
};
// The one list behind the checks for unknown sections, unknown keys and missing keys, and behind
// the "known: ..." texts. A new key needs a row here or the parser refuses it. Row order is the
// order in which missing keys are reported.
constexpr KeyDecl kKeys[] = {
    {"theater", "center-lon", true}, {"theater", "center-lat", true}, {"theater", "size", true},
    {"sources", "tiles", true},      {"sources", "shorelines", true}, {"sources", "level-field", false},
    {"sources", "dem", false},       {"build", "work", false},        {"build", "resampling", false},
    {"build", "jobs", false},        {"build", "sshlogin", false},    {"output", "installer", true},
};

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A value without its comment: "; ..." or "# ..." after a blank.
std::string WithoutComment(const std::string& value) {
  // The mark counts only at the start or after a blank, so "a;b ; old" gives "a;b" and a path may
  // hold either character.
  for (std::size_t k = 0; k < value.size(); ++k)
    if ((value[k] == ';' || value[k] == '#') && (k == 0 || value[k - 1] == ' ' || value[k - 1] == '\t'))
      return Trim(value.substr(0, k));
  return Trim(value);
}

struct Value {
  std::string text;
  int line = 0;
};

// Holds the values by "section.key" with the line each came from, so that a check made long after
// parsing can still point at the right line.
class RecipeText {
 public:
  RecipeText(const std::string& text, const fs::path& file) : file_(file) {
    std::string section;
    // An editor's byte-order mark is no part of the first line.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    const auto lines = SplitLines(bom ? text.substr(3) : text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // Counted from 1 over all lines, blank and comment lines included, to match what an editor
      // shows.
      const int n = static_cast<int>(k) + 1;
      const std::string line = Trim(lines[k]);
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line[0] == '[') {
        // The bracket must end the line, so a comment after a heading is refused. The test also
        // rejects a lone "[", which keeps the length below from going under zero.
        if (line.back() != ']') fail(n, "\"" + line + "\" is no section line; write [theater], [sources], [build] or [output]");
        section = Trim(line.substr(1, line.size() - 2));
        if (!KnownSection(section))
          fail(n, "unknown section [" + section + "]; the sections are [theater], [sources], [build] and [output]");
        continue;
      }
      // Only the first "=" splits the line; later ones belong to the value.
      const auto eq = line.find('=');
      if (eq == std::string::npos) fail(n, "\"" + line + "\" is no \"key=value\" line");
      const std::string key = Trim(line.substr(0, eq));
      if (section.empty()) fail(n, "\"" + key + "\" stands before the first section");
      if (!KnownKey(section, key)) fail(n, "unknown key \"" + key + "\" in [" + section + "] (" + KeysOf(section) + ")");
      const std::string name = section + "." + key;
      // A key given with an empty value is stored too, so giving it again still counts as a
      // repeat.
      if (values_.count(name)) fail(n, "\"" + key + "\" is given twice in [" + section + "] (first on line " +
                                           std::to_string(values_[name].line) + ")");
      values_[name] = {WithoutComment(line.substr(eq + 1)), n};
    }
    // Runs after the last line because sections may come in any order. As has() wants non-empty
    // text, "size=" counts as missing.
    for (const auto& k : kKeys)
      if (k.required && !has(k.section, k.key))
        fail(0, "the recipe names no \"" + std::string(k.key) + "\" in [" + k.section + "]");
  }

  // Must not return: integer() and the checks in ParseTheaterRecipe go on as if the value were
  // good.
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw UsageError(file_.string() + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what +
                     "; nothing was done");
  }
  bool has(const std::string& section, const std::string& key) const {
    auto it = values_.find(section + "." + key);
    return it != values_.end() && !it->second.text.empty();
  }
  const Value& at(const std::string& section, const std::string& key) const {
    // Static because a reference to it is handed out and must outlive the call.
    static const Value none;
    auto it = values_.find(section + "." + key);
    return it == values_.end() ? none : it->second;
  }
  // An absent or empty key gives `def`, which is not checked against the range; lo and hi
  // themselves are allowed.
  int integer(const std::string& section, const std::string& key, int lo, int hi, int def) const {
    if (!has(section, key)) return def;
    const Value& v = at(section, key);
    int n = 0;
    try {
      n = StrToInt(v.text);
    } catch (const ConversionError&) {
      fail(v.line, key + "=" + v.text + " is no whole number");
    }
    if (n < lo || n > hi)
      fail(v.line, key + "=" + v.text + " lies outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    return n;
  }
  // A path relative to the recipe's folder.
  fs::path path(const std::string& section, const std::string& key) const {
    if (!has(section, key)) return {};
    const fs::path p(at(section, key).text);
    return p.is_absolute() ? p : file_.parent_path() / p;
  }

 private:
  static bool KnownSection(const std::string& s) {
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const KeyDecl& k) { return s == k.section; });
  }
  static bool KnownKey(const std::string& s, const std::string& key) {
    return std::any_of(std::begin(kKeys), std::end(kKeys),
                       [&](const KeyDecl& k) { return s == k.section && key == k.key; });
  }
  static std::string KeysOf(const std::string& s) {
    std::string list = "known: ";
    bool first = true;
    for (const auto& k : kKeys)
      if (s == k.section) {
        list += (first ? "" : ", ") + std::string(k.key);
        first = false;
      }
    return list;
  }
  fs::path file_;
  std::map<std::string, Value> values_;
};

void RequireExisting(const RecipeText& r, const std::string& section, const std::string& key, const fs::path& p,
                     bool folder) {
  // With the error code a path that cannot be examined counts as absent instead of throwing a
  // filesystem error without the recipe line.
  std::error_code ec;
  const bool ok = folder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
  if (!ok)
    r.fail(r.at(section, key).line,
           key + "=" + r.at(section, key).text + ": " + (folder ? "no folder " : "no file ") + p.string());
}

constexpr double kDegree = std::numbers::pi / 180.0;

// The spherical Lambert azimuthal equal-area projection about the centre
// and its inverse, in degrees and metres, on the projection's sphere.
struct Laea {
  double lon0, sinLat0, cosLat0;
  Laea(int lon, int lat) : lon0(lon), sinLat0(std::sin(lat * kDegree)), cosLat0(std::cos(lat * kDegree)) {}
  // Gives metres east and north of the centre. At the centre itself the root's denominator is 1 +
  // sin² + cos² = 2, so k is 1 and both results are 0.
  std::pair<double, double> forward(double lon, double lat) const {
    const double l = (lon - lon0) * kDegree, p = lat * kDegree;
    const double k = std::sqrt(2 / (1 + sinLat0 * std::sin(p) + cosLat0 * std::cos(p) * std::cos(l)));
    return {kEarthRadius * k * std::cos(p) * std::sin(l),
            kEarthRadius * k * (cosLat0 * std::sin(p) - sinLat0 * std::cos(p) * std::cos(l))};
  }
  std::pair<double, double> inverse(double x, double y) const {
    const double rho = std::hypot(x, y);
    // The formulas below divide by rho, so the centre is answered directly.
    if (rho == 0) return {lon0, std::asin(sinLat0) / kDegree};
    // From rho = 2 R sin(c / 2), with c the angle from the centre; the cap keeps asin defined when
    // the quotient passes 1.
    const double c = 2 * std::asin(std::min(1.0, rho / (2 * kEarthRadius)));
    const double lat = std::asin(std::cos(c) * sinLat0 + y * std::sin(c) * cosLat0 / rho);
    // The longitude is not wrapped: 3 degrees east of a centre at 179 comes out as 182.
    // TheaterTileCover relies on this to notice the 180 degree meridian.
    const double lon = lon0 * kDegree + std::atan2(x * std::sin(c), rho * cosLat0 * std::cos(c) - y * sinLat0 * std::sin(c));
    return {lon / kDegree, lat / kDegree};
  }
};

}  // namespace

// Both ends of the box are inclusive cell numbers. For 4096 posts the centre is post 2047, so the
// posts run from -2047 to 2048 cells about it and the widened square from -2048 to 2049.
AreaBox TheaterTileCover(int centreLon, int centreLat, int size) {
  const Laea laea(centreLon, centreLat);
  // The cut keeps the centre at post N/2 - 1; one more post on every side.
  const double lo = -(size / 2) * kCellSize, hi = (size / 2 + 1) * kCellSize;
  const std::string where = "the " + std::to_string(size) + "-post theater about " + std::to_string(centreLon) +
                            ", " + std::to_string(centreLat);
  // Must come before the walk along the edges: with a pole inside, the extreme latitude would lie
  // in the interior and the edge would miss it.
  for (double pole : {90.0, -90.0}) {
    const auto [x, y] = laea.forward(centreLon, pole);
    if (x >= lo && x <= hi && y >= lo && y <= hi) throw UsageError(where + " holds a pole; choose a centre nearer the equator");
  }
  double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
  const auto take = [&](double x, double y) {
    const auto [lon, lat] = laea.inverse(x, y);
    west = std::min(west, lon);
    east = std::max(east, lon);
    south = std::min(south, lat);
    north = std::max(north, lat);
  };
  // Walking the four edges is enough, since without a pole inside neither latitude nor longitude
  // has an extreme in the interior.
  for (double t = lo; t <= hi; t += kCellSize) {
    take(t, lo);
    take(t, hi);
    take(lo, t);
    take(hi, t);
  }
  // East is refused at exactly 180 because its floor would be column 180, one past the last, 179;
  // west may be exactly -180.
  if (west < -180 || east >= 180)
    throw UsageError(where + " runs across the 180 degree meridian (from " + FormatFixed(west, 2) + " to " +
                     FormatFixed(east, 2) + " degrees); tiles on both sides of it cannot be put into one grid");
  AreaBox box;
  // Floor, not a plain cast, which would round towards zero: -3.2 belongs to cell -4, not -3.
  box.west = static_cast<int>(std::floor(west));
  box.east = static_cast<int>(std::floor(east));
  box.south = static_cast<int>(std::floor(south));
  // Cell 89 reaches up to 90 N, so a latitude that rounds to 90 must not open another row.
  box.north = std::min(89, static_cast<int>(std::floor(north)));
  return box;
}

TheaterRecipe ParseTheaterRecipe(const std::string& text, const fs::path& file) {
  const RecipeText r(text, file);
  TheaterRecipe t;
  t.file = file;
  // The three theater keys are required, so RecipeText has already thrown if one is missing and
  // the defaults here are not reached.
  t.centreLon = r.integer("theater", "center-lon", -180, 180, 0);
  t.centreLat = r.integer("theater", "center-lat", -90, 90, 0);
  t.size = r.integer("theater", "size", 4096, 8192, 4096);
  // The range check lets values between the two sizes through, such as 5000; they are stopped
  // here.
  if (t.size != 4096 && t.size != 8192)
    r.fail(r.at("theater", "size").line, "size=" + r.at("theater", "size").text + ": a theater is 4096 or 8192 posts");
  t.tiles = r.path("sources", "tiles");
  RequireExisting(r, "sources", "tiles", t.tiles, true);
  t.shorelines = r.path("sources", "shorelines");
  RequireExisting(r, "sources", "shorelines", t.shorelines, false);
  t.levelField = r.at("sources", "level-field").text;
  const bool gshhs = t.shorelines.extension() == ".b" || t.shorelines.extension() == ".B";
  if (!gshhs && t.levelField.empty())
    r.fail(r.at("sources", "shorelines").line,
           "shorelines=" + r.at("sources", "shorelines").text +
               " is no GSHHS .b file: name the field that holds each polygon's level with level-field=NAME");
  if (r.has("sources", "dem")) {
    t.dem = r.path("sources", "dem");
    RequireExisting(r, "sources", "dem", t.dem, false);
  }
  // Without the key, "alps.ini" gets the folder "alps-work" beside it.
  t.work = r.has("build", "work") ? r.path("build", "work")
                                  : file.parent_path() / (file.stem().string() + "-work");
  if (r.has("build", "resampling")) {
    try {
      t.resampling = ParseResampling(r.at("build", "resampling").text);
    } catch (const UsageError&) {
      r.fail(r.at("build", "resampling").line,
             "resampling=" + r.at("build", "resampling").text + ": write last, nearest or average");
    }
  }
  t.jobs = r.integer("build", "jobs", 0, 256, 0);
  t.sshlogin = r.at("build", "sshlogin").text;
  t.installer = r.path("output", "installer");
  RequireExisting(r, "output", "installer", t.installer, true);
  // Called only for its refusals; the box is dropped. Centre and size decide together, but the
  // message is tied to the line of center-lon.
  try {
    TheaterTileCover(t.centreLon, t.centreLat, t.size);
  } catch (const UsageError& e) {
    r.fail(r.at("theater", "center-lon").line, e.what());
  }
  return t;
}

TheaterRecipe ReadTheaterRecipe(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw UsageError("no recipe file " + file.string() + "; nothing was done");
  const auto bytes = ReadFileBytes(file);
  // The absolute path matters because relative sources are joined to the recipe's folder: they
  // then stay fixed if the working folder changes later.
  return ParseTheaterRecipe(std::string(bytes.begin(), bytes.end()), fs::absolute(file));
}

}  // namespace tessaret
