#include "workbench/operation.h"

#include <algorithm>

#include "core/errors.h"

namespace tessaret {

Params::Params(const std::vector<ParamDecl>* decls, std::map<std::string, std::string> given, NumberFormat fmt)
    : decls_(decls), given_(std::move(given)), fmt_(fmt) {
  for (const auto& [name, value] : given_) decl(name);  // refuse unknown names early
}

const ParamDecl& Params::decl(const std::string& name) const {
  auto it = std::find_if(decls_->begin(), decls_->end(), [&](const ParamDecl& d) { return d.name == name; });
  if (it == decls_->end()) throw UsageError("unknown parameter --" + name);
  return *it;
}

std::string Params::text(const std::string& name) const {
  const ParamDecl& d = decl(name);
  auto it = given_.find(name);
  return it != given_.end() ? it->second : d.defaultValue;
}

bool Params::flag(const std::string& name) const {
  const std::string v = text(name);
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v.empty() || v == "0" || v == "false" || v == "no" || v == "off") return false;
  throw UsageError("--" + name + " takes true or false, not '" + v + "'");
}

int32_t Params::integer(const std::string& name) const { return StrToInt(text(name)); }

double Params::number(const std::string& name) const {
  const std::string v = text(name);
  // Typed in the user's notation; the point is accepted too.
  if (v.find(fmt_.decimal) != std::string::npos) return StrToFloat(v, fmt_);
  return StrToFloat(v, NumberFormat{'.'});
}

}  // namespace tessaret
