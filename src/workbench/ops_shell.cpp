// Workbench operations of the shell itself.
#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

// Offers the shell's one command, which writes the log history to output.txt and reports the path
// afterwards. ExeDir is joined without a separator, so it has to end in one.
void SaveLog(Session& s, const Params&, Feedback& fb) {
  const std::string path = s.paths.ExeDir + "output.txt";
  WriteLines(s.paths.native(path), fb.logHistory());
  fb.status("Log saved to " + s.paths.shown(path));
}

}  // namespace

std::vector<Operation> ShellOperations() {
  return {
      {"save-log", "BTN_savelogClick", "Save log", "Log", "", {}, SaveLog,
       "writes the session's log to ExeDir + \"output.txt\"", "save the session's log to a text file"},
  };
}

}  // namespace tessaret
