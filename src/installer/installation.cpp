/*
 * Turns the settings arguments into an opened session: the program folder, the drive map and the
 * registry file. ParseInstallationSetting collects one argument at a time in InstallationSettings,
 * and OpenInstallation then resolves the folder, the drives and the registry in that order. A bad
 * setting ends in a UsageError, while an unset folder or prefix falls back to the running
 * executable or the environment.
 */
#include "installer/installation.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "platform/drive_map.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// The "=" is part of the match, so "--log=a" is taken for "log" but "--logs=a" is not. An empty
// value throws.
bool TakeValue(const std::string& arg, const std::string& name, std::string& out) {
  const std::string prefix = "--" + name + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  out = arg.substr(prefix.size());
  if (out.empty()) throw UsageError("--" + name + " needs a value: " + prefix + "...");
  return true;
}

std::string WithTrailingSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// A repeated setting replaces its earlier value, while each --drive adds another entry.
bool ParseInstallationSetting(const std::string& arg, InstallationSettings& s, RunOptions& options) {
  std::string v;
  if (TakeValue(arg, "exe-dir", v)) return s.exeDir = v, true;
  if (TakeValue(arg, "wine-prefix", v)) return s.winePrefix = v, true;
  if (TakeValue(arg, "registry", v)) return s.registry = v, true;
  if (TakeValue(arg, "log", v)) return s.logFile = v, true;
  if (TakeValue(arg, "drive", v)) {
    const auto [letter, folder] = ParseDriveSetting(v);
    s.drives.emplace_back(letter, folder.string());
    return true;
  }
  if (arg == "--no-wait") return options.noWait = true, true;
  return false;
}

std::string WinePrefixFor(const InstallationSettings& settings) {
  if (!settings.winePrefix.empty()) return settings.winePrefix;
  // An empty WINEPREFIX counts as unset, and without HOME the result is the relative "./.wine".
  if (const char* env = std::getenv("WINEPREFIX"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.wine";
}

std::string ExecutablePath() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::string ExecutableDir() {
  const std::string self = ExecutablePath();
  // An unreadable /proc/self/exe gives an empty path, so the current folder stands in.
  if (self.empty()) return "./";
  return WithTrailingSlash(fs::path(self).parent_path().string());
}

void OpenInstallation(Session& session, bool registryRequired) {
  const InstallationSettings& s = session.settings;

  if (!s.exeDir.empty()) {
    std::error_code ec;
    const fs::path dir = fs::absolute(s.exeDir, ec);
    if (ec || !fs::is_directory(dir))
      throw UsageError("--exe-dir=" + s.exeDir + ": no such folder");
    if (::access(dir.c_str(), R_OK | X_OK) != 0)
      throw UsageError("--exe-dir=" + s.exeDir + ": the folder cannot be read");
    // Startup appends "bin\\palette.bmp" directly to ExeDir, so the slash must be there: "/a/../b"
    // becomes "/b/".
    session.paths.ExeDir = WithTrailingSlash(dir.lexically_normal().string());
  } else {
    session.paths.ExeDir = ExecutableDir();
  }

  const bool prefixGiven = !s.winePrefix.empty() || std::getenv("WINEPREFIX");
  const fs::path prefix = WinePrefixFor(s);
  auto drives = std::make_shared<DriveMap>();
  // With --registry alone the default prefix is not consulted, so only the --drive entries fill
  // the map.
  if (s.registry.empty() || prefixGiven) {
    if (fs::is_directory(prefix)) *drives = DriveMap::FromWinePrefix(prefix);
    else if (!s.winePrefix.empty()) throw UsageError("--wine-prefix=" + s.winePrefix + ": no such folder");
  }
  for (const auto& [letter, dir] : s.drives) drives->add(letter, dir);
  session.paths.resolver = drives;

  if (!s.registry.empty()) {
    if (!fs::is_regular_file(s.registry))
      throw UsageError("--registry=" + s.registry + ": no such file");
    session.registry = std::make_shared<RegistryFile>(RegistryFile::Load(s.registry));
    return;
  }
  const fs::path systemReg = prefix / "system.reg";
  if (fs::is_regular_file(systemReg)) {
    session.registry = std::make_shared<RegistryFile>(RegistryFile::Load(systemReg));
    return;
  }
  // A missing system.reg is tolerated only if the caller allows it and no --wine-prefix was given;
  // session.registry is then left unset here.
  if (registryRequired || !s.winePrefix.empty())
    throw UsageError("No registry found: " + systemReg.string() +
                     " does not exist. Give the Wine prefix of the game with --wine-prefix=DIR, "
                     "or a registry file with --registry=FILE.");
}

}  // namespace tessaret
