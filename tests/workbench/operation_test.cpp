/*
 * Checks the table of operations and what is built on it: the refusal of bad parameter values, the
 * two notations of a bound, the values a chain carries from one command to the next, and the help
 * text. Most tests look an operation up by its command and hand its declarations to the function
 * under test, while one walks the whole table. Refusal turns a thrown UsageError into a string, so
 * that accepted and refused values can be listed as plain rows.
 */
#include "workbench/operation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "workbench/operation_table.h"

namespace tessaret {
namespace {

// Throws on an unknown command, so a misspelt row stops its test instead of dereferencing null.
const Operation& Op(const std::string& command) {
  const Operation* op = FindOperation(command);
  if (!op) throw std::logic_error("no operation " + command);
  return *op;
}

// What CheckGivenParams says about one given value; empty when accepted.
std::string Refusal(const std::string& command, const std::string& name, const std::string& value,
                    NumberFormat fmt = {'.'}) {
  // Only UsageError is turned into text. The logic_error from Op passes through, so an unknown
  // command can't be mistaken for a refused value.
  try {
    CheckGivenParams(Op(command), {{name, value}}, fmt);
    return "";
  } catch (const UsageError& e) {
    return e.what();
  }
}

// The rows separate three refusals: a value that can't be read, one that is read but lies outside
// the range, and a parameter the command doesn't declare. 1e999 is too large for a double yet
// counts as out of range, while nan counts as not a number. 4294967296 is 2^32 and would become 0,
// a valid seed, if it were cut to 32 bits before the check.
TEST(OperationParams, ValuesOutsideTheirRangeAreRefusedWithTheRange) {
  const struct {
    const char* command;
    const char* name;
    const char* value;
    const char* message;
  } cases[] = {
      {"create-custom-mesh", "custom-width", "100000",
       "create-custom-mesh: --custom-width=100000 is out of range: --custom-width takes an integer from 1 to 360"},
      {"load-custom-matrix", "custom-y-start", "2147483647",
       "load-custom-matrix: --custom-y-start=2147483647 is out of range: --custom-y-start takes an integer from 0 to "
       "216180"},
      {"project-low-mem", "threads", "1000000",
       "project-low-mem: --threads=1000000 is out of range: --threads takes an integer from 0 to 256"},
      {"project-low-mem", "upper", "90",
       "project-low-mem: --upper=90 is out of range: --upper takes a bound from S90 to N89"},
      {"project-area", "left", "E180",
       "project-area: --left=E180 is out of range: --left takes a bound from W180 to E179"},
      {"project-area", "left", "X129",
       "project-area: --left=X129 is not a bound: --left takes whole degrees, as in W129, E005 or -129"},
      {"open-area", "upper", "N4x", "open-area: --upper=N4x is not a bound: --upper takes whole degrees, as in N43, "
                                    "S07 or -7"},
      {"project-low-mem", "lower", "W34", "project-low-mem: --lower=W34 is not a bound: --lower takes whole degrees, "
                                          "as in N43, S07 or -7"},
      {"project-area", "resampling", "bogus",
       "project-area: --resampling=bogus is not a choice: --resampling takes last, nearest or average"},
      {"scroll-view", "panel", "sideways",
       "scroll-view: --panel=sideways is not a choice: --panel takes up, down, left, right, center-up, center-down, "
       "center-left or center-right"},
      {"import-dem", "layout", "nested",
       "import-dem: --layout=nested is not a choice: --layout takes latitude-folders or flat"},
      {"render-view", "offset-x", "abc",
       "render-view: --offset-x=abc is not an integer: --offset-x takes an integer from -1073741824 to 1073741824"},
      {"estimate-size", "center-lat", "1e308",
       "estimate-size: --center-lat=1e308 is out of range: --center-lat takes a number from -90 to 90"},
      {"estimate-size", "center-lat", "1e999",
       "estimate-size: --center-lat=1e999 is out of range: --center-lat takes a number from -90 to 90"},
      {"estimate-size", "center-lon", "nan",
       "estimate-size: --center-lon=nan is not a number: --center-lon takes a number from -180 to 180"},
      {"estimate-size", "center-lon", "-180.5",
       "estimate-size: --center-lon=-180.5 is out of range: --center-lon takes a number from -180 to 180"},
      {"make-demo", "size", "-512",
       "make-demo: --size=-512 is out of range: --size takes an integer from 512 to 4096, a multiple of 512"},
      {"make-demo", "size", "1000",
       "make-demo: --size=1000 is out of range: --size takes an integer from 512 to 4096, a multiple of 512"},
      {"make-demo", "seed", "-1", "make-demo: --seed=-1 is out of range: --seed takes an integer from 0 to 2147483647"},
      {"make-demo", "seed", "4294967296",
       "make-demo: --seed=4294967296 is out of range: --seed takes an integer from 0 to 2147483647"},
      {"set-lx-texture", "level", "6",
       "set-lx-texture: --level=6 is out of range: --level takes an integer from 0 to 5"},
      {"set-lx-texture", "level", "1.5",
       "set-lx-texture: --level=1.5 is not an integer: --level takes an integer from 0 to 5"},
      {"load-250m", "upside-down", "maybe", "load-250m: --upside-down takes true or false, not 'maybe'"},
      {"save-250m", "size", "1", "save-250m: unknown parameter --size (see save-250m --help)"},
  };
  // The whole message is compared, so a change to its wording or to a declared range must be made
  // in the rows too.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.command, c.name, c.value), c.message) << c.name << "=" << c.value;
}

// Rows at both ends of a range show that the ends belong to it. $200 is hexadecimal for 512, the
// smallest size; read as decimal 200 it would be refused. The letter of a bound may be small, as
// in s07 and e131.
TEST(OperationParams, BoundsAndTheUsersNotationAreAccepted) {
  const struct {
    const char* command;
    const char* name;
    const char* value;
  } cases[] = {
      {"make-demo", "size", "512"},        {"make-demo", "size", "4096"},     {"make-demo", "size", "$200"},
      {"project-low-mem", "threads", "0"}, {"project-low-mem", "threads", "256"},
      {"project-low-mem", "left", "-180"}, {"project-low-mem", "right", "179"},
      {"project-low-mem", "left", "W129"}, {"project-area", "left", "-129"}, {"project-area", "upper", "s07"},
      {"create-250m", "right", "e131"},    {"export-geotiff", "layout", "geographic"},
      {"estimate-size", "center-lat", "-90"}, {"estimate-size", "center-lat", "90"},
      {"estimate-size", "center-lon", "-7.77"}, {"set-lx-texture", "level", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.command, c.name, c.value), "") << c.name << "=" << c.value;
  // Both forms of a bound stand for the same degrees.
  const struct {
    ParamKind kind;
    const char* value;
    int degrees;
    const char* lettered;
  } bounds[] = {{ParamKind::Longitude, "W129", -129, "W129"}, {ParamKind::Longitude, "-129", -129, "W129"},
                {ParamKind::Longitude, "e5", 5, "E005"},      {ParamKind::Longitude, "0", 0, "E000"},
                {ParamKind::Latitude, "S07", -7, "S07"},      {ParamKind::Latitude, "+43", 43, "N43"}};
  // Each row goes from text to degrees and from degrees back to text. The way back gives one fixed
  // form: e5 becomes 5 and then E005, with three digits for a longitude and two for a latitude,
  // and 0 becomes E000.
  for (const auto& b : bounds) {
    EXPECT_EQ(BoundDegrees("x", b.kind, b.value), b.degrees) << b.value;
    EXPECT_EQ(LetteredBound(b.kind, b.degrees), b.lettered) << b.value;
  }
  // With a comma as the decimal sign, 34,8 lies inside -90 to 90.
  EXPECT_EQ(Refusal("estimate-size", "center-lat", "34,8", {','}), "");
  // Reading must not stop at the comma: a plain 90 would be accepted.
  EXPECT_NE(Refusal("estimate-size", "center-lat", "90,5", {','}), "");
}

// A chain remembers the shared controls the user set, command by command.
TEST(OperationParams, AChainRemembersTheCentreTheBoxAndTheName) {
  // The calls below share this map and each depends on what the earlier ones left in it, so their
  // order matters.
  std::map<std::string, std::string> remembered;
  using Given = std::map<std::string, std::string>;
  // The result holds all that was given, but the map keeps only center-lon and left for the
  // commands that follow.
  EXPECT_EQ(WithRemembered(Op("project-area"), {{"center-lon", "28"}, {"left", "W010"}, {"resampling", "nearest"}},
                           remembered),
            (Given{{"center-lon", "28"}, {"left", "W010"}, {"resampling", "nearest"}}));
  // Only what the user set, and only the shared controls: not the resampling.
  EXPECT_EQ(WithRemembered(Op("project-low-mem"), {}, remembered), (Given{{"center-lon", "28"}, {"left", "W010"}}));
  // A given value beats the remembered 28 and replaces it. The remembered left stays out of the
  // result.
  EXPECT_EQ(WithRemembered(Op("estimate-size"), {{"center-lon", "5"}}, remembered), (Given{{"center-lon", "5"}}));
  // center-lon is now 5, from the call before, and no longer 28.
  EXPECT_EQ(WithRemembered(Op("export-geotiff"), {{"file", "x.tif"}}, remembered),
            (Given{{"center-lon", "5"}, {"file", "x.tif"}}));
  EXPECT_EQ(WithRemembered(Op("save-250m"), {}, remembered), Given{});  // declares none of them
}

// A front end that builds Params itself gets the same checks.
TEST(OperationParams, ParamsRefuseWhatTheCommandLineRefuses) {
  // Params is given the address of this operation's declarations, so op is bound as a reference to
  // the table's entry and not copied.
  const Operation& op = Op("project-low-mem");
  EXPECT_THROW(Params(&op.params, {{"threads", "1000000"}}, {'.'}), UsageError);
  EXPECT_EQ(Params(&op.params, {{"threads", "8"}}, {'.'}).integer("threads"), 8);
}

// Walks the whole table, so a newly added operation is covered without a new row here.
TEST(OperationTable, EveryNumericParameterHasARangeHoldingItsDefault) {
  for (const Operation& op : AllOperations())
    for (const ParamDecl& p : op.params) {
      const std::string where = op.command + " --" + p.name;
      // A default must be one of the listed choices, so an empty default passes only if the list
      // holds an empty choice.
      if (!p.choices.empty())
        EXPECT_NE(std::find(p.choices.begin(), p.choices.end(), p.defaultValue), p.choices.end()) << where;
      // Bounds are checked before the numeric kinds are singled out below, as their defaults are
      // degrees in either notation and go through the same check as a user's value.
      if (p.kind == ParamKind::Longitude || p.kind == ParamKind::Latitude)
        EXPECT_NO_THROW(CheckParamValue(p, p.defaultValue, {'.'})) << where;
      if (p.kind != ParamKind::Integer && p.kind != ParamKind::Number) continue;
      // ASSERT leaves the test at the first parameter without a range, since the limits compared
      // below would mean nothing.
      ASSERT_TRUE(p.range.declared) << where << " declares no range";
      EXPECT_LE(p.range.min, p.range.max) << where;
      if (p.kind == ParamKind::Integer) {
        // Limits within 32 bits ensure that an integer which passed the range check also fits an
        // int32_t.
        EXPECT_GE(p.range.min, INT32_MIN) << where;
        EXPECT_LE(p.range.max, INT32_MAX) << where;
      }
      if (p.defaultValue.empty()) continue;  // "as it stands": nothing is set unless given
      // Defaults are read here in the user's own number format, not with a fixed point as for the
      // bounds above.
      EXPECT_NO_THROW(CheckParamValue(p, p.defaultValue, NumberFormat::FromUserLocale())) << where;
    }
}

TEST(OperationHelp, ShowsRangesAndTheFilesOfEachMeshCommand) {
  const std::string demo = CommandHelp(Op("make-demo"), {'.'});
  EXPECT_NE(demo.find("  --size=integer from 512 to 4096, a multiple of 512  (default \"4096\")  posts per side"),
            std::string::npos)
      << demo;
  // The searched text stops after 34, so the rest of the default, decimal sign included, is left
  // open.
  EXPECT_NE(CommandHelp(Op("estimate-size"), {','}).find("  --center-lat=number from -90 to 90  (default \"34"),
            std::string::npos);
  // A command without parameters says so in its help instead of showing an empty list.
  EXPECT_NE(CommandHelp(Op("save-250m"), {'.'}).find("  no parameters\n"), std::string::npos);

  const struct {
    const char* command;
    const char* file;
  } files[] = {
      {"save-250m", "writes the mesh in use to ExeDir + \"theater\\theater.250\""},
      {"save-terrain-dat", "ExeDir + \"theater\\terrain.dat\""},
      {"save-installer-terrain", "ExeDir + \"terrain\\terrain.dat\""},
      {"load-projected", "reads ExeDir + \"theater\\theater.250\"; with --overlay also TerrainDir + \"THEATER.L0\""},
      {"load-250m", "reads ExeDir + \"theater\\theater.250\""},
      {"save-selection", "writes ExeDir + \"theater\\selection64.250\""},
      {"load-selection", "ExeDir + \"theater\\selection128.250\""},
      {"save-for-interpolation", "ExeDir + \"theater\\interpolateme64.hdr\""},
      {"load-interpolated", "reads ExeDir + \"theater\\interpolated64.bin\""},
      {"upside-down", "ExeDir + NAME + \".SRTM\""},
      {"create-250m", "writes ExeDir + \"theater\\theater.250\""},
      {"open-3dem", "reads ExeDir + \"korea.bin\""},
      {"save-custom-250", "ExeDir + \"mesh.250\""},
      {"resample-mesh250", "writes ExeDir + \"mesh_resampled.250\""},
      {"create-custom-mesh", "writes --file (\"t:\\customeurope.mesh\")"},
      {"load-custom-matrix", "reads --matrix"},
      {"create-o2l2", "ExeDir + \"theater\\kelm_out_2b_nevada.l2\""},
      {"project-low-mem", "save-250m writes it"},
  };
  // The files must be named on the second line of the help, directly below the first, so the text
  // is cut down to that line before the search.
  for (const auto& f : files) {
    const std::string help = CommandHelp(Op(f.command), {'.'});
    // Without any line break find returns npos, and adding 1 wraps to 0, so line is then the whole
    // help and substr doesn't throw.
    const std::string line = help.substr(help.find('\n') + 1);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // two-space indent.
    EXPECT_EQ(line.rfind("  ", 0), 0u) << help;
    // Cutting at the next line break keeps a file name further down, say in a parameter's
    // description, from satisfying the row.
    EXPECT_NE(line.substr(0, line.find('\n')).find(f.file), std::string::npos) << help;
  }
}

}  // namespace
}  // namespace tessaret
