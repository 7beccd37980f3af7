// One declaration per developer operation: the table that drives the
// workbench command line and, later, the window's tabs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/numbers.h"

namespace tessaret {

struct Session;

enum class ParamKind { Text, Flag, Integer, Number, Path };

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
};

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
  // The line of `list`: the caption, with the group it stands in.
  std::string summary() const { return group.empty() ? caption : caption + " (" + group + ")"; }
};

// UsageError, naming the command, for a given parameter that the operation
// does not declare or a value that its declaration refuses.
void CheckGivenParams(const Operation& op, const std::map<std::string, std::string>& given, NumberFormat fmt);

// The drive letters of the Windows paths in `text` ("E:\\WIP\\…"), in order,
// each once, upper-case.
std::vector<char> DriveLetters(const std::string& text);

// The text of `COMMAND --help`: caption, files, and every parameter with its
// kind, default, control, range and meaning; then the drive letters that its
// default paths need mapped.
std::string CommandHelp(const Operation& op, NumberFormat fmt);

}  // namespace tessaret
