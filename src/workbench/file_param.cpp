#include "workbench/file_param.h"

#include "core/errors.h"

namespace tessaret {

std::string FileParamOrDialog(const Params& params, const std::string& name, FileDialog dialog, Feedback& fb) {
  const std::string given = params.text(name);
  if (!given.empty()) return given;
  dialog.setting = name;
  const auto chosen = fb.chooseFile(dialog);
  if (!chosen || chosen->empty()) throw SilentAbort();
  return *chosen;
}

}  // namespace tessaret
