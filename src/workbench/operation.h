// One declaration per developer operation: the table that drives the
// workbench command line and, later, the window's tabs.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/numbers.h"
#include "core/paths.h"

namespace tessaret {

struct Session;

// Longitude and Latitude are whole degrees of a bound, in either form:
// lettered ("W129", "N43") or signed ("-129", "43").
enum class ParamKind { Text, Flag, Integer, Number, Path, Longitude, Latitude };

// The values an Integer or Number parameter accepts: min to max, and where
// `multipleOf` is set only the multiples of it. Checked before a command
// runs and shown by --help.
struct ValueRange {
  double min = 0;
  double max = 0;
  int32_t multipleOf = 0;
  bool declared = false;
  constexpr ValueRange() = default;
  constexpr ValueRange(double lo, double hi, int32_t multiple = 0)
      : min(lo), max(hi), multipleOf(multiple), declared(true) {}
};

// Ranges that several tabs share. Tiles are named by their south-west
// corner, so a tile box ends one degree short of the antimeridian and the pole.
inline constexpr ValueRange kLongitudes{-180, 180};
inline constexpr ValueRange kLatitudes{-90, 90};
inline constexpr ValueRange kTileLongitudes{-180, 179};
inline constexpr ValueRange kTileLatitudes{-90, 89};
inline constexpr ValueRange kThreadCounts{0, 256};  // 0: every core

struct ParamDecl {
  std::string name;          // command-line name: --name=value
  ParamKind kind;
  std::string defaultValue;  // as the edit box starts ("N40", "0", "true")
  std::string control;       // the control it stands for ("ED_name", "CB_128")
  std::string help;
  ValueRange range;          // every Integer and Number parameter declares one
  std::string usedWith = {}; // a Path used only when this flag is set ("overlay")
  std::vector<std::string> choices = {};  // a Text that takes only these words
};

// A Text parameter that takes one of `choices`, checked before a chain runs.
ParamDecl ChoiceParam(std::string name, std::string defaultValue, std::string control, std::string help,
                      std::vector<std::string> choices);

// The signed degrees of a bound in either form ("W129", "w129", "-129");
// UsageError naming the parameter for any other text.
int BoundDegrees(const std::string& name, ParamKind kind, const std::string& value);
// The lettered form of signed degrees: "W129", "E005", "N43", "S07".
std::string LetteredBound(ParamKind kind, int degrees);

// "from 512 to 4096, a multiple of 512"
std::string RangeText(const ValueRange& range, NumberFormat fmt);

// UsageError unless `value` is a value of the declaration's kind within its
// range (a flag's words, a finite number, an integer, a multiple).
void CheckParamValue(const ParamDecl& decl, const std::string& value, NumberFormat fmt);

// The values of one call: given ones over the declaration's defaults.
// Given values are checked on construction.
class Params {
 public:
  Params(const std::vector<ParamDecl>* decls, std::map<std::string, std::string> given, NumberFormat fmt);
  std::string text(const std::string& name) const;
  bool flag(const std::string& name) const;
  int32_t integer(const std::string& name) const;  // ConversionError on bad text
  double number(const std::string& name) const;    // user's notation, or '.'
  int degrees(const std::string& name) const;      // a Longitude or Latitude, signed
  bool given(const std::string& name) const { return given_.count(name) != 0; }

 private:
  const ParamDecl& decl(const std::string& name) const;
  const std::vector<ParamDecl>* decls_;
  std::map<std::string, std::string> given_;
  NumberFormat fmt_;
};

struct Operation {
  std::string command;  // "save-250m"
  std::string handler;  // "BTN_save250Click"
  std::string caption;  // "Save 250m"
  std::string tab;      // "Grids"
  std::string group;
  std::vector<ParamDecl> params;
  std::function<void(Session&, const Params&, Feedback&)> run;
  std::string files;    // what it reads and writes, by default path, for --help
  std::string description = {};  // one plain line of what it does, for `list` and --help
  // The line of `list`: the caption, with the group it stands in.
  std::string summary() const { return group.empty() ? caption : caption + " (" + group + ")"; }
};

// UsageError, naming the command, for a given parameter that the operation
// does not declare or a value that its declaration refuses.
void CheckGivenParams(const Operation& op, const std::map<std::string, std::string>& given, NumberFormat fmt);

// The drive letters of the Windows paths in `text` ("E:\\WIP\\…"), in order,
// each once, upper-case.
std::vector<char> DriveLetters(const std::string& text);

// The native path of a path the user typed: a relative one from the current
// folder, as every program takes it; a drive letter through the drive map.
std::filesystem::path UserPath(const Paths& paths, const std::string& value);

// The native path of a Path parameter: given, as UserPath takes it; the
// default, when relative, below the program folder, where --help says it goes.
std::filesystem::path ParamPath(const Paths& paths, const Params& p, const std::string& name);

// UsageError, naming the command, when a path it will use (a given Path
// parameter, or the default of one) lies on a drive letter that no setting
// maps, so that nothing runs before the user maps it.
void CheckPathDrives(const Operation& op, const std::map<std::string, std::string>& given, const Paths& paths);

// The same for one path an operation derives itself (a session folder).
void RequireMappedDrive(const Paths& paths, const std::string& path, const std::string& what);

// The controls that several commands of a chain share: the projection
// centre, the tile box and the name.
const std::vector<std::string>& SharedControls();

// The values of one call of a chain with what the user set earlier in it:
// a shared control given to an earlier command (kept in `remembered`)
// stands for this one when it declares the control and gives none of its own.
std::map<std::string, std::string> WithRemembered(const Operation& op, std::map<std::string, std::string> given,
                                                  std::map<std::string, std::string>& remembered);

// The text of `COMMAND --help`: caption, files, and every parameter with its
// kind, default, control, range and meaning; then the drive letters that its
// default paths need mapped.
std::string CommandHelp(const Operation& op, NumberFormat fmt);

}  // namespace tessaret
