// Workbench parameter values: any text given to any declared parameter.
// A value that the check accepts must read back as a value of its range.
#include <cmath>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "workbench/operation_table.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto& ops = AllOperations();
  const Operation& op = ops[in.u16() % ops.size()];
  if (op.params.empty()) return 0;
  const ParamDecl& decl = op.params[in.byte() % op.params.size()];
  const NumberFormat fmt{in.byte() % 2 ? ',' : '.'};
  const auto bytes = in.rest();
  const std::string value(bytes.begin(), bytes.end());
  try {
    CheckGivenParams(op, {{decl.name, value}}, fmt);
  } catch (const UsageError&) {
    return 0;
  }
  const Params params(&op.params, {{decl.name, value}}, fmt);
  double v = 0;
  if (decl.kind == ParamKind::Integer) v = params.integer(decl.name);
  else if (decl.kind == ParamKind::Number) v = params.number(decl.name);
  else return 0;
  if (!std::isfinite(v) || v < decl.range.min || v > decl.range.max) std::abort();
  if (decl.range.multipleOf > 1 && std::fmod(v, decl.range.multipleOf) != 0) std::abort();
  return 0;
}
