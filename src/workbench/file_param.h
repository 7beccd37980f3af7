// A file parameter of an operation: the file it names, or else the one
// chosen in the open dialog that it stands for, by one rule for every
// operation.
#pragma once

#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/paths.h"
#include "workbench/operation.h"

namespace tessaret {

// The value of parameter `name` when it is not empty; else the dialog is
// shown, answering to the setting of the parameter's name (--name=…). A
// value given empty counts as not given. A cancelled dialog, or an empty
// choice, ends the operation without a message of its own (SilentAbort):
// the terminal has said that none was chosen, and the run does not end 0.
// The text is returned as given (Windows-style or native); the caller
// resolves it.
std::string FileParamOrDialog(const Params& params, const std::string& name, FileDialog dialog, Feedback& fb);

// The same as a native path: a value as ParamPath takes it, a chosen file
// as UserPath does.
std::filesystem::path FileParamOrDialogPath(const Paths& paths, const Params& params, const std::string& name,
                                            FileDialog dialog, Feedback& fb);

}  // namespace tessaret
