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

struct ParamDecl {
  std::string name;          // command-line name: --name=value
  ParamKind kind;
  std::string defaultValue;  // as the edit box starts ("N40", "0", "true")
  std::string control;       // the control it stands for ("ED_name", "CB_128")
  std::string help;
};

// The values of one call: given ones over the declaration's defaults.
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
};

}  // namespace tessaret
