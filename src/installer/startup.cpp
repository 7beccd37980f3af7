/*
 * Turns the registry's game folder and the command line into the session state that a run starts
 * from. FormCreate clears the options and session data, checks the folder through
 * GameFolderProblem, derives the theater paths, then passes the arguments one by one to
 * ApplySwitch. A bad folder only sets a termination flag, so the later steps still run and the
 * caller has to look at that flag. WorkbenchStartup sets the paths the same way but leaves
 * options, mesh and flag alone.
 */
#include "installer/startup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "installer/installation.h"
#include "platform/drive_map.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace tessaret {

namespace {

struct Switch {
  // Must be lower case: ApplySwitch lowers only the argument before it compares, so a capital
  // letter here would never match.
  const char* text;
  bool RunOptions::*flag;
  bool logged;  // the first three switches log their text
};

constexpr Switch kSwitches[] = {
    {"-sptinstall", &RunOptions::SptInstall, true},
    {"-texcompress", &RunOptions::TexCompress, true},
    {"-balkansupdate", &RunOptions::BalkansUpdate, true},
    {"-ignoresharedsegments", &RunOptions::skipFlatSegments, false},
    {"-texfix", &RunOptions::TexFix, false},
    {"-flatwater", &RunOptions::FlatWater, false},
};

constexpr std::size_t kArgumentPositions = 30;

std::string Lower(std::string s) {
  // tolower is undefined for negative values, so the lambda takes unsigned char and bytes above
  // 127 stay valid.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Has to run before the arguments are read: ApplySwitch only ever sets a flag to true, so a flag
// left from before would stay on.
void ResetRunOptions(RunOptions& o) {
  o.SptInstall = o.TexCompress = o.BalkansUpdate = o.skipFlatSegments = o.TexFix = o.FlatWater = false;
  o.AutoMode = false;
  o.UnapplyAllowed = true;
  o.Applied = false;
}

// A folder name as it can be shown: a NUL written as "\0".
std::string Shown(const std::string& dir) {
  std::string out;
  for (char c : dir) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

}  // namespace

std::optional<std::string> GameFolderProblem(const Paths& paths, const std::string& dir) {
  if (dir.empty()) return std::string();
  // Tested before stat, which takes a C string and would stop at the NUL, judging a shorter name
  // than the one given.
  if (dir.find('\0') != std::string::npos) return "the folder name holds a NUL character";
  if (const char letter = UnmappedDriveOf(paths, dir)) return "it lies on " + UnmappedDriveText(letter);
  const std::string native = paths.native(dir).string();
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return native + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return native + ": not a folder";
  return std::nullopt;
}

std::string ApplySwitch(const std::string& argument, RunOptions& options) {
  const std::string lower = Lower(argument);
  for (const Switch& s : kSwitches) {
    if (lower != s.text) continue;
    options.*s.flag = true;
    // Empty is also the result for an unknown argument, so callers cannot tell the two apart:
    // "-TexFix" sets TexFix and returns "", "-foo" sets nothing and returns "".
    return s.logged ? s.text : std::string();
  }
  return {};
}

void FormCreate(Session& session, Feedback& fb) {
  Paths& p = session.paths;
  p.SRTMPath = "E:\\WIP\\SrtmDev\\SRTM\\data fixed\\";
  fb.log("SRTMPath: " + p.ExeDir);
  p.PalettePath = p.ExeDir + "bin\\palette.bmp";

  ResetRunOptions(session.options);
  session.mesh.GridWidth = session.mesh.GridHeight = 0;
  session.terrainTypes.list.clear();

  p.F4Dir.clear();
  if (session.registry)
    p.F4Dir = session.registry->readString(kGameKey, "basedir").value_or(std::string());
  fb.log("F4Dir: " + p.F4Dir);
  if (p.F4Dir.empty()) {
    fb.message("Couldn't find path to Falcon 4.0. Please reinstall it.", kAppTitle);
    session.terminateRequested = true;
  }

  fb.log(p.F4Dir);
  // An empty folder name lands here too, after the message above: its problem is "", so this
  // second message ends without a reason in brackets.
  if (const auto problem = GameFolderProblem(p, p.F4Dir)) {
    // The Part's text with the folder, then why it is no game folder.
    fb.message("Invalid Falcon dir! " + Shown(p.F4Dir) + (problem->empty() ? "" : " (" + *problem + ")"), kAppTitle);
    session.terminateRequested = true;
  }
  fb.status(p.F4Dir);

  p.TheaterName = "korea";
  p.deriveTheaterPaths();

  for (std::size_t i = 0; i < kArgumentPositions; ++i) {
    const std::string arg = session.options.argument(i);
    fb.log(arg);
    // A logged switch appears twice in the log, first as typed and then as the table spells it.
    const std::string logged = ApplySwitch(arg, session.options);
    if (!logged.empty()) fb.log(logged);
  }

  session.options.AutoMode = true;
}

}  // namespace tessaret

namespace tessaret {

void WorkbenchStartup(Session& session, Feedback& fb) {
  Paths& p = session.paths;
  fb.log("SRTMPath: " + p.ExeDir);
  p.PalettePath = p.ExeDir + "bin\\palette.bmp";
  p.F4Dir.clear();
  if (session.registry)
    p.F4Dir = session.registry->readString(kGameKey, "basedir").value_or(std::string());
  fb.log("F4Dir: " + p.F4Dir);
  p.TheaterName = "korea";
  p.deriveTheaterPaths();
}

}  // namespace tessaret
