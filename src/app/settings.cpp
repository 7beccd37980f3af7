/*
 * Interprets the settings of the front ends and looks after the log file they may name.
 * ParseFrontEndSetting is the common reader: command-line arguments go to it directly and settings
 * file entries through ApplySettingsFile, so both follow the same rules. What concerns display,
 * answers and dialogs lands in FrontEndSettings, the rest in the session. RequireWritableLog
 * belongs before the run, while a bad path can still be refused, and SaveLogIfAsked after it, when
 * the log is complete.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "installer/installation.h"
#include "installer/installer_job.h"
#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// Settings that stand for open dialogs of the operations.
constexpr const char* kDialogSettings[] = {"hitiles-dir"};

// Settings that take a value, with the placeholder shown when it is missing.
struct ValueSetting {
  const char* name;
  const char* placeholder;
};
constexpr ValueSetting kValueSettings[] = {
    {"exe-dir", "DIR"}, {"wine-prefix", "DIR"},   {"registry", "FILE"},  {"drive", "X:=DIR"},
    {"log", "FILE"},    {"hitiles-dir", "DIR"}, {"answer", "yes|no"}, {"script", "FILE"},
};
constexpr const char* kFlagSettings[] = {"quiet", "progress", "verbose", "timings", "no-wait"};

// "--log" or "--log=" for a setting that needs its value.
void RequireValue(const std::string& arg) {
  // Just the two forms without a value are refused: "--log" and "--log=" throw, while "--log=x"
  // and names outside the table pass.
  for (const ValueSetting& s : kValueSettings) {
    const std::string bare = std::string("--") + s.name;
    if (arg == bare || arg == bare + "=")
      throw UsageError(bare + " is missing its value: " + bare + "=" + s.placeholder);
  }
}

}  // namespace

std::string SettingName(const std::string& arg) {
  if (arg.rfind("--", 0) != 0) return {};
  // Cuts at the first '=', so a value may hold more of them: in "--drive=h:=/x" it is at index 7,
  // and 7 - 2 gives the five letters of "drive". Without '=' the rest of the argument is the name.
  // The "--" tested above keeps the subtraction from going below zero.
  return arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
}

bool IsFrontEndSettingName(const std::string& name) {
  // Dialog settings are found here too, because they are also listed in kValueSettings; one
  // entered in kDialogSettings alone would not be recognised.
  for (const ValueSetting& s : kValueSettings)
    if (name == s.name) return true;
  for (const char* f : kFlagSettings)
    if (name == f) return true;
  return false;
}

bool ParseFrontEndSetting(const std::string& arg, Session& session, FrontEndSettings& settings) {
  // Comes first so that a missing value gets its own message with the placeholder, before any
  // parser below sees the argument.
  RequireValue(arg);
  if (arg == "--quiet") return settings.quiet = true, true;
  if (arg == "--progress") return settings.progress = true, true;
  if (arg == "--verbose") return settings.verbose = true, true;
  if (arg == "--timings") return settings.timings = true, true;
  if (arg.rfind("--answer=", 0) == 0) {
    const std::string v = arg.substr(9);
    if (v == "yes") settings.answer = true;
    else if (v == "no") settings.answer = false;
    else throw UsageError("--answer takes yes or no, not '" + v + "'");
    return true;
  }
  // Each dialog setting is appended, so one given twice leaves two entries in the order given.
  for (const char* name : kDialogSettings) {
    const std::string prefix = std::string("--") + name + "=";
    if (arg.rfind(prefix, 0) == 0) {
      settings.dialogs.emplace_back(name, arg.substr(prefix.size()));
      return true;
    }
  }
  // Whatever is left goes to the installation's parser, which writes into the session; its false
  // means that nobody knows the argument.
  return ParseInstallationSetting(arg, session.settings, session.options);
}

std::string ExitStatusHelp() {
  const struct {
    ExitStatus status;
    const char* meaning;
  } rows[] = {
      {kExitFinished, "finished: every requested step was done"},
      {kExitError, "an error ended the run (reported)"},
      {kExitUsage, "bad settings or usage: refused before anything ran"},
      {kExitTerminated, "termination requested (game not found at start-up, or SIGINT/SIGTERM)"},
      {kExitEarlyReturn, "Apply stopped early: the theater files could not be opened"},
      {kExitStepFailed, "a requested step failed (a tool could not start or failed; Unapply restored "
                        "nothing, or not everything)"},
      {kExitTheaterBusy, "another run is working on the theater, and --no-wait said not to wait"},
      {kExitCheckFailed, "the terrain check found faults (report in terrain_check.txt and terrain_check.png)"},
  };
  std::string text = "Exit status:\n";
  for (const auto& r : rows) text += "  " + std::to_string(int(r.status)) + "  " + r.meaning + "\n";
  return text;
}

void ApplySettingsFile(const SettingsFile& file, Session& session, FrontEndSettings& settings) {
  for (const SettingsFile::Entry& e : file.entries) {
    try {
      // Thrown inside the try block so that the handler below puts the file and line in front, as
      // it does for malformed values. Entries before the refused one have already been applied.
      if (!ParseFrontEndSetting(e.argument, session, settings))
        throw UsageError("not a setting: " + e.argument);
    } catch (const UsageError& err) {
      throw UsageError(file.path.string() + ", line " + std::to_string(e.line) + ": " + err.what());
    }
  }
}

std::string DescribeSettingsFile(const fs::path& path) {
  if (path.empty()) return "Settings file: none (neither XDG_CONFIG_HOME nor HOME is set)";
  std::error_code ec;
  // With the error code this does not throw; a path whose status cannot be read is reported as not
  // found as well.
  if (!fs::exists(fs::status(path, ec))) return "Settings file: " + path.string() + " (not found)";
  try {
    // The file is applied to throwaway objects, so asking for help changes no real settings.
    Session scratch;
    FrontEndSettings settings;
    ApplySettingsFile(ReadSettingsFile(path), scratch, settings);
  } catch (const UsageError& e) {
    return "Settings file: " + path.string() + " (found, but refused: " + e.what() + ")";
  } catch (const std::exception& e) {
    return "Settings file: " + path.string() + " (found, but refused: " + ErrorReport(e) + ")";
  }
  return "Settings file: " + path.string() + " (found)";
}

void RequireWritableLog(const std::string& path) {
  std::error_code ec;
  // Made absolute because a bare name such as "run.log" has an empty parent path, which would fail
  // the folder test.
  const fs::path file = fs::absolute(path, ec);
  const fs::path folder = file.parent_path();
  if (ec || !fs::is_directory(folder, ec))
    throw UsageError("--log=" + path + ": the folder " + folder.string() + " does not exist");
  if (fs::is_directory(file, ec)) throw UsageError("--log=" + path + ": this is a folder, not a file");
  // Tried rather than judged from the permissions, which do not tell a
  // read-only file system, nor what root may do.
  if (fs::exists(file, ec)) {
    // Opened without O_CREAT or O_TRUNC, so the trial leaves an existing log's contents as they
    // are.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw UsageError("--log=" + path + ": the file cannot be written");
    ::close(fd);
    return;
  }
  // The folder is tried with a separate file, removed at once, so no empty log appears before the
  // run. The process id keeps two runs from using the same name, and O_EXCL makes the open fail
  // rather than touch a file already there.
  const fs::path probe = folder / (".tessaret-log-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw UsageError("--log=" + path + ": the folder " + folder.string() + " cannot be written");
  ::close(fd);
  ::unlink(probe.c_str());
}

bool SaveLogIfAsked(const Session& session, const LogBook& log) {
  // No log asked for counts as success, so false always means that a requested log was not saved.
  if (session.settings.logFile.empty()) return true;
  try {
    WriteLines(session.settings.logFile, log.lines());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", ErrorReport(e).c_str());
    return false;
  }
}

}  // namespace tessaret
