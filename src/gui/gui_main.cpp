/*
 * Runs the window program from the command line to the exit status. GuiMain answers --help and
 * --version, fills a Session from the settings file and the arguments, opens the installation,
 * then builds a MainWindow, starts it and enters the event loop. The session is declared before
 * the window and so outlives it, which the window's references rely on.
 */
#include "gui/gui_main.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "cli/command_line.h"
#include "core/errors.h"
#include "gui/main_window.h"
#include "installer/installation.h"
#include "installer/startup.h"

namespace tessaret {

namespace {

constexpr const char* kUsage = R"(Usage: tessaret-gui [SWITCH ...] [SETTING ...]
       tessaret-gui --workbench [SETTING ...]

The terrain installer in a window: finds the game through the registry,
waits 2 seconds, runs the chosen external tools, merges the 250 m mesh
into the six level files and closes. The switches and settings are those
of tessaret (tessaret --help lists them).

  --workbench   the developer tabs, the log and the viewer instead
)";

struct Invocation {
  TerminalOptions terminal;  // of the settings only --answer counts here
  std::vector<std::pair<std::string, std::string>> dialogs;
  InstallerJob job = InstallerJob::Apply;
  bool workbench = false;
};

Invocation ReadSettings(Session& session) {
  Invocation inv;
  // The file is applied before the arguments are looked at, so an argument is handled after the
  // file's value for the same setting.
  ApplySettingsFile(ReadSettingsFile(SettingsFilePath()), session, inv.terminal, inv.dialogs);
  const auto& args = session.options.arguments;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--unapply") inv.job = InstallerJob::Unapply;
    else if (a == "--workbench") inv.workbench = true;
    else if (a.rfind("--", 0) == 0 && !ParseFrontEndSetting(a, session, inv.terminal, inv.dialogs))
      throw UsageError("unknown setting " + a + " (see tessaret-gui --help)");
  }
  if (!session.settings.logFile.empty()) RequireWritableLog(session.settings.logFile);
  return inv;
}

}  // namespace

int GuiMain(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Answered before QApplication exists, so it works without a display.
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), kExitFinished;
    if (a == "--version") return std::puts("tessaret-gui 1.20"), kExitFinished;
  }
  Session session;
  // Copied before QApplication is made, because that removes the options it knows from argv.
  session.options.arguments.assign(argv, argv + argc);
  const std::string self = ExecutablePath();
  if (!self.empty() && !session.options.arguments.empty()) session.options.arguments[0] = self;

  QApplication app(argc, argv);
  QApplication::setApplicationName(kAppTitle);
  QApplication::setApplicationDisplayName(kAppTitle);

  Invocation inv;
  try {
    inv = ReadSettings(session);
    // The workbench opens without the registry entry; the installer requires it.
    OpenInstallation(session, /*registryRequired=*/!inv.workbench);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret-gui: %s\n", e.what());
    QMessageBox::critical(nullptr, kAppTitle, QString::fromStdString(ErrorReport(e)));
    return kExitUsage;
  }

  MainWindow window(session, inv.workbench ? WindowMode::Workbench : WindowMode::Installer);
  // Answers and the folder resolver must be in place before start(), which may already use the
  // feedback.
  window.feedback().setAnswer(inv.terminal.answer);
  window.feedback().setFolderResolver([&session](const std::string& dir) { return session.paths.shown(dir); });
  for (const auto& [setting, value] : inv.dialogs) window.feedback().setDialogAnswer(setting, value);
  window.show();
  int status = kExitFinished;
  try {
    window.start(inv.job);
    app.exec();
    // The workbench has no job whose status could be reported.
    status = inv.workbench ? kExitFinished : window.exitStatus();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret-gui: %s\n", ErrorReport(e).c_str());
    status = kExitError;
  }
  // A log that cannot be saved turns success into an error, but a job's own failure status is
  // kept.
  if (!SaveLogIfAsked(session, window.feedback().logBook()) && status == kExitFinished) status = kExitError;
  return status;
}

}  // namespace tessaret
