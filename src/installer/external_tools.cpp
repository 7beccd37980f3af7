#include "installer/external_tools.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/installation.h"
#include "installer/scrambler.h"
#include "state/session.h"
#include "installer/startup.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/zip_archive.h"

namespace tessaret {

namespace {

constexpr const char* kHiTilesKey = "SOFTWARE\\HiTiles";
constexpr const char* kHiTilesValue = "Install_Dir";
constexpr const char* kBalkansTheater = "Balkans/Balkans.tdf";
constexpr const char* kHiTilesQuestion = "Do you wish to install Orrin Kade's HiTiles?";
constexpr auto kWatchInterval = std::chrono::milliseconds(3000);
// How long a tool stopped by a termination request has to end by itself.
constexpr auto kStopGrace = std::chrono::milliseconds(5000);
// Our folder in TextureDir for the files that the texture compression
// replaces, until the season switcher has run.
constexpr const char* kSetAsideFolder = "tessaret-set-aside";

// The working folder of the game's tools.
std::string ToolFolder(const Paths& paths) { return paths.ExeDir + "bin"; }

// A path as a Windows program must be given it.
std::string WindowsForm(const Paths& paths, const std::string& path) { return paths.windows(paths.native(path)); }

std::string RegistryValue(const Session& session, const std::string& key, const std::string& value) {
  if (!session.registry) return {};
  return session.registry->readString(key, value).value_or(std::string());
}

bool IsWindowsProgramName(const std::string& program) {
  return program.size() > 4 && (program.compare(program.size() - 4, 4, ".exe") == 0 ||
                                program.compare(program.size() - 4, 4, ".EXE") == 0);
}

// Starts a program of the installation; false when it cannot be started.
// Logs why when a Windows program finds no Wine.
bool StartProgram(Session& session, Process& process, const std::string& program,
                  std::vector<std::string> args, const std::string& folder, Feedback& fb) {
  const Paths& p = session.paths;
  const ProcessSpec launch = ProgramSpec(session, p.native(program), std::move(args), p.native(folder));
  if (process.start(launch)) return true;
  if (!launch.wine && IsWindowsProgramName(program) && FileExists(launch.program))
    fb.log("Wine was not found; " + program + " needs Wine to run");
  return false;
}

// Waits for a started tool while SIGINT and SIGTERM request termination.
// A termination request ends the wait and stops the tool: the theater must
// not be changed by a program nobody waits for, and the registry values
// redirected for it are put back right after. nullopt then, else the tool's
// exit status. `tick` runs at every poll (the texture watch).
std::optional<uint32_t> WaitForTool(Process& process, Feedback& fb, bool sleep100ms,
                                    const std::function<void()>& tick = {}) {
  TerminationSignals signals;
  const uint32_t code = WaitForProcess(process, fb, sleep100ms, [&] {
    if (tick) tick();
    return TerminationSignals::requested();
  });
  if (code != STILL_ACTIVE) return code;
  process.stop(kStopGrace);
  return std::nullopt;
}

// After a termination request stopped `program`: the run ends here.
[[noreturn]] void EndStoppedRun(const std::string& program, const std::string& what, Feedback& fb) {
  const std::string text = "Termination requested: " + program + " was stopped" + what + ".";
  fb.log(text);
  fb.message(text, kAppTitle);
  throw SilentAbort();
}

// Wine holds the registry of a prefix in its wineserver while programs of
// the prefix run (and a few seconds after), and writes it back when it ends:
// a change to system.reg in that time is not seen by the next program and
// may be overwritten. So the registry file is only changed once the
// prefix's wineserver has ended.
void WaitForWineServer(const Session& session, Feedback& fb) {
  const auto wine = FindWine();
  if (!wine) return;
  std::optional<fs::path> server = wine->parent_path() / "wineserver";
  if (!FileExists(*server)) {
    const char* path = std::getenv("PATH");
    server = FindProgramOnPath("wineserver", path ? path : "");
  }
  if (!server) return;
  ProcessSpec launch;
  launch.program = *server;
  launch.args = {"-w"};
  if (!session.settings.winePrefix.empty()) {
    // The prefix reaches the wineserver through env, as it is no ".exe".
    launch.program = "/usr/bin/env";
    launch.args = {"WINEPREFIX=" + session.settings.winePrefix, server->string(), "-w"};
  }
  Process process;
  if (!process.start(launch)) return;
  fb.log("Waiting for the wineserver of the prefix to end...");
  WaitForTool(process, fb, /*sleep100ms=*/true);
}

// Reads the registry file again, with what Wine wrote back into it.
void ReloadRegistry(Session& session) {
  const fs::path path = session.registry->path();
  if (FileExists(path)) *session.registry = RegistryFile::Load(path);
}

void WriteRegistryValue(Session& session, const std::string& key, const std::string& value, const std::string& data,
                        Feedback& fb) {
  if (!session.registry) throw UsageError("No registry file is open to write " + key + "\\" + value + " to");
  WaitForWineServer(session, fb);
  ReloadRegistry(session);
  session.registry->writeString(key, value, data);
  session.registry->save();
}

// While the season switcher runs, its progress watch every 3 s. A far-tile
// name that is not a number is reported and the watch goes on, as a failed
// timer event does.
class TextureWatchTimer {
 public:
  TextureWatchTimer(const Paths& paths, TextureWatch& watch, Feedback& fb)
      : paths_(paths), watch_(watch), fb_(fb), next_(std::chrono::steady_clock::now() + kWatchInterval) {}
  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kWatchInterval;
    try {
      ddsTimerTimer(paths_, watch_, fb_);
    } catch (const ConversionError& e) {
      fb_.message(ErrorReport(e), kAppTitle);
    }
  }

 private:
  const Paths& paths_;
  TextureWatch& watch_;
  Feedback& fb_;
  std::chrono::steady_clock::time_point next_;
};

// The three values that the season switcher reads, kept while it runs and
// put back afterwards, also when the run ends with an error.
class RedirectedTextureKeys {
 public:
  RedirectedTextureKeys(Session& session, Feedback& fb) : session_(session), fb_(fb) {
    if (!session.registry) return;
    WaitForWineServer(session, fb);
    ReloadRegistry(session);
    for (std::size_t i = 0; i < kNames.size(); ++i) saved_[i] = RegistryValue(session, kGameKey, kNames[i]);
    const std::string theater = WindowsForm(session.paths, session.paths.TheaterDir);
    session.registry->writeString(kGameKey, "misctexDir", theater + "\\misctex");
    session.registry->writeString(kGameKey, "theaterDir", theater);
    session.registry->save();
  }
  ~RedirectedTextureKeys() {
    if (!session_.registry) return;
    try {
      WaitForWineServer(session_, fb_);
      ReloadRegistry(session_);
      for (std::size_t i = 0; i < kNames.size(); ++i) session_.registry->writeString(kGameKey, kNames[i], saved_[i]);
      session_.registry->save();
    } catch (...) {
      // Nothing more can be done here; the file keeps its redirected values.
    }
  }
  RedirectedTextureKeys(const RedirectedTextureKeys&) = delete;
  RedirectedTextureKeys& operator=(const RedirectedTextureKeys&) = delete;

 private:
  static constexpr std::array<const char*, 3> kNames{"misctexDir", "objectDir", "theaterDir"};
  Session& session_;
  Feedback& fb_;
  std::array<std::string, 3> saved_;
};

// A texture file set aside, and where it came from.
struct SetAsideMove {
  fs::path from, to;
};

// Puts the files set aside back over what lies at their names, and removes
// our folder when all are back; otherwise says which stay there.
void PutBackSetAside(const std::vector<SetAsideMove>& moved, const fs::path& aside, Feedback& fb) {
  int failed = 0;
  for (const SetAsideMove& m : moved) {
    std::error_code ec;
    fs::create_directories(m.from.parent_path(), ec);
    fs::rename(m.to, m.from, ec);
    if (ec) {
      ++failed;
      fb.log("Could not put " + m.from.string() + " back from " + m.to.string() + ": " + ec.message());
    }
  }
  if (failed == 0) {
    std::error_code ec;
    fs::remove_all(aside, ec);
  } else {
    fb.message(IntToStr(failed) + " texture files could not be put back; they are kept in " + aside.string() +
                   " (see the log).",
               kAppTitle);
  }
}

// The files that the texture compression replaces: moved into our folder
// beside them before the season switcher starts, and removed for good only
// once it has run well; put back (over what the switcher wrote under the
// same names) in every other case, also when the run ends with an error.
class SetAsideTextures {
 public:
  SetAsideTextures(const Paths& paths, Feedback& fb)
      : textureDir_(paths.native(paths.TextureDir)), aside_(textureDir_ / kSetAsideFolder), fb_(fb) {
    PutBackSetAsideTextures(paths, fb);
    const fs::path textures = textureDir_ / "texture";
    for (const std::string& name : ListFiles(textures, "*.*")) moveAside(textures / name, aside_ / "texture" / name);
    std::error_code ec;
    fs::remove(textures, ec);  // only when empty: hidden files and sub-folders stay, with their folder
    for (const char* name : {"fartiles.dds", "fartilesN.dds"}) {
      const fs::path file = paths.native(paths.TextureDir + name);
      if (FileExists(file)) moveAside(file, aside_ / file.filename());
    }
  }
  ~SetAsideTextures() {
    std::error_code ec;
    if (moved_.empty() && !fs::exists(aside_, ec)) return;
    if (ranWell_)
      fs::remove_all(aside_, ec);
    else
      PutBackSetAside(moved_, aside_, fb_);
  }
  SetAsideTextures(const SetAsideTextures&) = delete;
  SetAsideTextures& operator=(const SetAsideTextures&) = delete;

  // The switcher has run well: the files set aside are removed at the end.
  void discard() { ranWell_ = true; }

  // The files set aside for which the switcher wrote nothing under the same
  // name: a switcher that ends well has written every one of them.
  std::vector<std::string> notRewritten() const {
    std::vector<std::string> names;
    for (const SetAsideMove& m : moved_)
      if (!FileExists(m.from)) names.push_back(m.from.string());
    return names;
  }

 private:
  void moveAside(const fs::path& file, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::rename(file, target, ec);
    if (ec)  // it stays where it is, as a file that cannot be deleted does
      fb_.log("Could not set " + file.string() + " aside: " + ec.message());
    else
      moved_.push_back({file, target});
  }

  fs::path textureDir_, aside_;
  Feedback& fb_;
  std::vector<SetAsideMove> moved_;
  bool ranWell_ = false;
};

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// HiTilesDir from the registry, or chosen by the user when the registry's
// folder does not exist. nullopt when the user declines; `cancelledText` is
// shown when the open dialog is cancelled.
std::optional<std::string> FindHiTilesDir(Session& session, const std::string& cancelledText, Feedback& fb) {
  const Paths& p = session.paths;
  std::string dir = RegistryValue(session, kHiTilesKey, kHiTilesValue);
  fb.log("HiTiles (pay) dir: " + dir);
  if (!dir.empty() && DirectoryExists(p.native(dir))) return dir;
  const Answer answer = fb.confirm(
      "Your HiTiles installation directory could not be found in the registry. Press \"OK\" to select it "
      "manually or \"Cancel\" to abort installing HiTiles.",
      QuestionKind::OkCancel);
  if (answer != Answer::Ok && answer != Answer::Yes) return std::nullopt;
  FileDialog dialog;
  dialog.title = "Please go to your HiTiles installation directory and select the HiTiles.zip file";
  dialog.filter = "HiTiles.zip|HiTiles.zip;HiTilesBalkans.zip";
  dialog.initialDir = p.F4Dir;
  dialog.setting = "hitiles-dir";
  const auto chosen = fb.chooseFile(dialog);
  if (!chosen) {
    fb.message(cancelledText, kAppTitle);
    return std::nullopt;
  }
  // A folder (the terminal's --hitiles-dir) or the chosen HiTiles.zip in it.
  const fs::path native = p.native(*chosen);
  return p.windows(DirectoryExists(native) ? native : native.parent_path());
}

// Makes "HiTilesBalkans.zip" from "HiTiles.zip" and the Balkans tiles.
// False, after the message, when it cannot be made.
bool MakeBalkansHiTiles(Session& session, const std::string& hiTilesDir, const std::string& missingFolderText,
                        Feedback& fb) {
  const Paths& p = session.paths;
  const fs::path balkansZip = p.native(hiTilesDir + "\\HiTilesBalkans.zip");
  const fs::path tiles = p.native(p.ExeDir + "tiles_balkansupdate");
  fb.status("Creating Balkans HiTiles...");
  if (!DirectoryExists(tiles)) {
    fb.message(missingFolderText, kAppTitle);
    return false;
  }
  CopyFileTo(p.native(hiTilesDir + "\\HiTiles.zip"), balkansZip, false);
  if (!FileExists(balkansZip)) {
    // An archive of the Balkans tiles alone would replace every base tile.
    fb.message("ERROR: " + p.shown(hiTilesDir + "\\HiTiles.zip") + " could not be copied!", kAppTitle);
    return false;
  }
  try {
    AddFolderToArchive(tiles, balkansZip);
  } catch (...) {
    DeleteFileAt(balkansZip);  // a copy without the Balkans tiles must not count as made
    throw;
  }
  return true;
}

// The HiTiles part of the Balkans update; true when the pack was installed.
bool InstallBalkansPack(Session& session, Feedback& fb) {
  const Paths& p = session.paths;
  fb.status("Installing HiTiles...");
  const auto hiTilesDir = FindHiTilesDir(session, "HiTiles will not be installed.", fb);
  if (!hiTilesDir) return false;
  CopyFileTo(p.native(p.TextureDir + "texture.zip"), p.native(p.TextureDir + "orig-texture.zip"), false);
  if (!FileExists(p.native(*hiTilesDir + "\\HiTilesBalkans.zip")) &&
      !MakeBalkansHiTiles(session, *hiTilesDir,
                          "ERROR: Neither HiTilesBalkans.zip nor " + p.ExeDir +
                              "tiles_balkansupdate was found! HiTiles will not be installed",
                          fb))
    return false;
  CopyFileTo(p.native(*hiTilesDir + "\\HiTilesBalkans.zip"), p.native(p.TextureDir + "texture.zip"), false);
  CopyFileTo(p.native(p.ExeDir + "terrain\\hitiles\\texture.bin"), p.native(p.TextureDir + "texture.bin"), false);
  CopyFileTo(p.native(p.ExeDir + "terrain\\hitiles\\THEATER.L2"), p.native(p.TerrainDir + "THEATER.L2"), false);
  CopyFileTo(p.native(p.ExeDir + "terrain\\hitiles\\THEATER.O2"), p.native(p.TerrainDir + "THEATER.O2"), false);
  WriteRegistryValue(session, kHiTilesKey, kHiTilesValue, *hiTilesDir, fb);
  return true;
}

// The Korea base tiles into the Korea archive; a message when either is missing.
void InjectKoreaBaseTiles(const Paths& p, const fs::path& koreaArchive, Feedback& fb) {
  const fs::path tiles = p.native(p.ExeDir + "tiles_base1");
  if (DirectoryExists(tiles) && FileExists(koreaArchive))
    AddFolderToArchive(tiles, koreaArchive);
  else
    fb.message("ERROR: tiles_base1 folder or texture.zip was not found!", kAppTitle);
}

}  // namespace

ProcessSpec ProgramSpec(const Session& session, const fs::path& program, std::vector<std::string> args,
                        const fs::path& workingDir) {
  ProcessSpec launch;
  launch.program = program;
  launch.args = std::move(args);
  launch.workingDir = workingDir;
  launch.wine = FindWine();
  if (!session.settings.winePrefix.empty()) launch.winePrefix = fs::path(session.settings.winePrefix);
  return launch;
}

void RunSptInstall(Session& session, Feedback& fb) {
  const Paths& p = session.paths;
  fb.status("Building terrain (takes about 10 mins)...");
  TerminationSignals signals;  // from before the start, so that no request is lost
  Process process;
  if (StartProgram(session, process, ToolFolder(p) + "\\sptinstall.exe", {WindowsForm(p, p.TheaterDir), "-AUTO"},
                   ToolFolder(p), fb)) {
    const auto code = WaitForTool(process, fb, /*sleep100ms=*/true);
    if (!code) EndStoppedRun("sptinstall.exe", "; the terrain was not installed", fb);
    if (*code != 0) {
      const std::string text = "sptinstall.exe ended with exit status " + IntToStr(int64_t(*code));
      fb.log(text);
      fb.message("ERROR: " + text + "; the theater it builds may be incomplete.", kAppTitle);
      session.failedSteps.push_back("-sptinstall (" + text + ")");
    }
  } else {
    fb.log("Error creating SPTinstall process!");
    fb.message("FATAL ERROR: SPTinstall process could not be created! Please reinstall.", kAppTitle);
    session.terminateRequested = true;
    session.failedSteps.push_back("-sptinstall (sptinstall.exe could not be started: " + process.startFailure() + ")");
  }
  fb.overallStep();
}

void CompressTextures(Session& session, Feedback& fb) {
  const Paths& p = session.paths;
  fb.status("Compressing dds textures (takes from 5 to 60 mins)...");
  // A termination request while the switcher runs stops it; the registry
  // values and the textures set aside are then put back.
  TerminationSignals signals;
  SetAsideTextures setAside(p, fb);
  RedirectedTextureKeys redirected(session, fb);
  TextureWatch watch;
  Process process;
  if (!StartProgram(session, process, ToolFolder(p) + "\\SeasonSwitcher2.exe", {"-0"}, ToolFolder(p), fb)) {
    fb.log("Error creating SeasonSwitcher2.exe process! The textures were left as they were.");
    fb.message("Error creating SeasonSwitcher2.exe process!", kAppTitle);
    session.failedSteps.push_back("-texcompress (SeasonSwitcher2.exe could not be started: " + process.startFailure() +
                                  ")");
    return;
  }
  const auto code = WaitForTool(process, fb, /*sleep100ms=*/true, TextureWatchTimer(p, watch, fb));
  if (!code) EndStoppedRun("SeasonSwitcher2.exe", " and the textures it replaces were put back", fb);
  if (*code != 0) {
    const std::string text = "SeasonSwitcher2.exe ended with exit status " + IntToStr(int64_t(*code));
    fb.log(text);
    fb.message("ERROR: " + text + "; the previous textures were put back.", kAppTitle);
    session.failedSteps.push_back("-texcompress (" + text + ")");
    return;
  }
  if (const std::vector<std::string> missing = setAside.notRewritten(); !missing.empty()) {
    const std::string text = "SeasonSwitcher2.exe ended with exit status 0 but did not write " +
                             IntToStr(int64_t(missing.size())) + " of the texture files it replaces (" + missing.front() +
                             (missing.size() > 1 ? " and others" : "") + ")";
    fb.log(text + "; the previous textures were put back.");
    fb.message("ERROR: " + text + "; the previous textures were put back.", kAppTitle);
    session.failedSteps.push_back("-texcompress (" + text + ")");
    return;
  }
  setAside.discard();
}

void PutBackSetAsideTextures(const Paths& paths, Feedback& fb) {
  if (paths.TextureDir.empty()) return;
  const fs::path textureDir = paths.native(paths.TextureDir), aside = textureDir / kSetAsideFolder;
  if (!DirectoryExists(aside)) return;
  std::vector<SetAsideMove> moved;
  for (const std::string& name : ListFiles(aside / "texture", "*.*"))
    moved.push_back({textureDir / "texture" / name, aside / "texture" / name});
  for (const std::string& name : ListFiles(aside, "*.*")) moved.push_back({textureDir / name, aside / name});
  fb.log("Putting back " + IntToStr(static_cast<int64_t>(moved.size())) + " texture files that an interrupted run "
         "had set aside in " + aside.string());
  PutBackSetAside(moved, aside, fb);
  // Never mix new files into what could not be put back.
  if (DirectoryExists(aside))
    throw FileError("rename", aside.string(),
                    "texture files that an interrupted run had set aside there could not be put back (see the log)");
}

void ddsTimerTimer(const Paths& paths, TextureWatch& watch, Feedback& fb) {
  const fs::path farTiles = paths.native(paths.TextureDir + "fartiles");
  if (DirectoryExists(farTiles) && watch.phase != 2) watch.phase = 1;
  if (watch.phase == 0) {
    const auto count = static_cast<int32_t>(ListFiles(paths.native(paths.TextureDir + "texture"), "*.dds").size());
    watch.current = count;
    watch.previous = 0;
    fb.detail("Compressing textures [" + IntToStr(count) + "]...");
  } else {
    const std::vector<std::string> files = ListFiles(farTiles, "*.dds");
    if (files.size() == 1) {
      const std::string& name = files.front();
      const int32_t n = StrToInt(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
      watch.current = n;
      if (watch.phase == 2 || n < watch.previous) {
        watch.phase = 2;
        fb.detail("Compressing night fartiles [" + IntToStr(n) + "]...");
      } else {
        watch.phase = 1;
        fb.detail("Compressing fartiles [" + IntToStr(n) + "]...");
      }
      watch.previous = watch.current;
    }
  }
  fb.pumpEvents();
}

void AddBalkansToTheaterList(const Paths& paths, Feedback& fb) {
  std::optional<fs::path> list;
  for (const char* rel : {"\\theater.lst", "\\terrdata\\theaterdefinition\\theater.lst"})
    if (!list && FileExists(paths.native(paths.F4Dir + rel))) list = paths.native(paths.F4Dir + rel);
  if (!list) {
    fb.message("Could not add \"Balkans/Balkans.tdf\" to theater.lst because the file was not found!", kAppTitle);
    return;
  }
  std::vector<std::string> lines = ReadLines(*list);
  for (const std::string& line : lines)
    if (Trim(line) == kBalkansTheater) return;
  lines.emplace_back(kBalkansTheater);
  WriteLines(*list, lines);
}

void InstallBalkansHiTiles(Session& session, Feedback& fb) {
  const Paths& p = session.paths;
  AddBalkansToTheaterList(p, fb);
  bool installed = false;
  if (fb.confirm(kHiTilesQuestion, QuestionKind::YesNo) == Answer::Yes) installed = InstallBalkansPack(session, fb);
  if (session.options.SptInstall) {
    fb.log("SPTinstall2");
    RunSptInstall(session, fb);
    fb.overallStep();
  }
  if (session.options.TexCompress) {
    fb.log("TexCompress2");
    CompressTextures(session, fb);
    fb.overallStep();
  }
  if (installed) return;
  const fs::path fixed = p.native(p.ExeDir + "fixed_dds_tiles");
  for (const std::string& name : ListFiles(fixed, "*.dds")) {
    const fs::path target = p.native(p.TextureDir + "texture\\" + name);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);  // the switcher's folder may not be made yet
    CopyFileTo(fixed / name, target, false);
    fb.message("Installing " + name, kAppTitle);
  }
}

void InstallHiTiles(Session& session, Feedback& fb) {
  const Paths& p = session.paths;
  const std::string koreaTextures = p.F4Dir + "\\terrdata\\korea\\texture\\";
  const fs::path koreaArchive = p.native(koreaTextures + "texture.zip");
  if (fb.confirm(kHiTilesQuestion, QuestionKind::YesNo) != Answer::Yes) return;
  fb.status("Injecting new base tiles...");
  InjectKoreaBaseTiles(p, koreaArchive, fb);
  fb.overallStep();

  fb.status("Installing HiTiles (payware)...");
  const auto hiTilesDir = FindHiTilesDir(session, "Payware HiTiles will not be installed.", fb);
  if (!hiTilesDir) return;
  CopyFileTo(koreaArchive, p.native(koreaTextures + "orig-texture.zip"), false);
  CopyFileTo(p.native(*hiTilesDir + "\\HiTiles.zip"), koreaArchive, false);
  // Each decoded file replaces its target whole, so the level-2 file is
  // never missing, even when its scrambled source is.
  DecodeFile(p.native(p.ExeDir + "terrain\\fartiles.palx"), p.native(koreaTextures + "fartiles.pal"));
  DecodeFile(p.native(p.ExeDir + "terrain\\TEXTURE.BINx"), p.native(koreaTextures + "TEXTURE.BIN"));
  DecodeFile(p.native(p.ExeDir + "terrain\\THEATERH.L2x"), p.native(p.TerrainDir + "THEATER.L2"));

  fb.status("Injecting new Korea base tiles...");
  InjectKoreaBaseTiles(p, koreaArchive, fb);

  if (session.options.BalkansUpdate) {
    const bool haveBalkans =
        FileExists(p.native(*hiTilesDir + "\\HiTilesBalkans.zip")) ||
        MakeBalkansHiTiles(session, *hiTilesDir, "ERROR: " + p.ExeDir + "tiles_balkansupdate was not found!", fb);
    const fs::path baseTiles = p.native(p.ExeDir + "tiles_base1");
    if (haveBalkans && DirectoryExists(baseTiles))
      AddFolderToArchive(baseTiles, p.native(*hiTilesDir + "\\HiTilesBalkans.zip"));
    else if (haveBalkans)
      fb.log(baseTiles.string() + " was not found; no base tiles were added to HiTilesBalkans.zip");
  }
  WriteRegistryValue(session, kHiTilesKey, kHiTilesValue, *hiTilesDir, fb);
}

bool RunProcessAndWait(Session& session, const std::string& program, const std::vector<std::string>& parameters,
                       const std::string& folder, Feedback& fb) {
  TerminationSignals signals;
  Process process;
  if (!StartProgram(session, process, program, parameters, folder.empty() ? session.paths.ExeDir : folder, fb)) {
    fb.message("Error creating process! (" + folder + "; ;" + program + "; ;" + ")", "ZOV Installer");
    return false;
  }
  if (!WaitForTool(process, fb, /*sleep100ms=*/false)) EndStoppedRun(program, "", fb);
  return true;
}

}  // namespace tessaret
