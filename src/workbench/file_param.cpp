/*
 * Takes a file from the parameter's text or, when that is empty, from the dialog; since the text
 * falls back to the declared default, a default that is not empty also keeps the dialog away.
 */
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

std::filesystem::path FileParamOrDialogPath(const Paths& paths, const Params& params, const std::string& name,
                                            FileDialog dialog, Feedback& fb) {
  if (!params.text(name).empty()) return ParamPath(paths, params, name);
  return UserPath(paths, FileParamOrDialog(params, name, std::move(dialog), fb));
}

}  // namespace tessaret
