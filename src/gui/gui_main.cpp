/*
 * Runs the window program from the command line to the exit status. Arguments are copied into the
 * session, read into an InstallerInvocation and handed to a MainWindow, whose event loop does the
 * rest. Errors in the settings end in Refuse, with a message box unless a script answers; other
 * errors of the run are printed and give kExitError. The session is declared before the window
 * because the window refers to it until it is destroyed.
 */
#include "gui/gui_main.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/installer_run.h"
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
into the six level files and closes. It takes every switch and setting of
tessaret (tessaret --help lists them) and ends with the same exit status;
with --answer=yes|no it asks nothing, shows its messages in the status line
and on standard error, and closes at the end of every run; --verbose prints
the log lines on standard error.

  --workbench   the developer tabs, the log and the viewer instead
)";

// Whether a script answers for the user (--answer=…): then nothing waits
// for a click, not even the box of refused settings.
bool ScriptAnswers(const std::vector<std::string>& args) {
  // rfind with position 0 tests the start of the argument alone; the value after the equals sign
  // is not looked at here.
  for (const std::string& a : args)
    if (a.rfind("--answer=", 0) == 0) return true;
  return false;
}

// Refused settings: said on standard error, and in a box unless a script
// answers for the user.
int Refuse(const std::exception& e, bool box) {
  std::fprintf(stderr, "tessaret-gui: %s\n", e.what());
  if (box) QMessageBox::critical(nullptr, kAppTitle, QString::fromStdString(ErrorReport(e)));
  return kExitUsage;
}

}  // namespace

int GuiMain(int argc, char** argv) {
  // Help and version are answered before QApplication exists, so they work without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), kExitFinished;
    if (a == "--version") return std::puts("tessaret-gui 1.20"), kExitFinished;
  }
  Session session;
  // Copied before QApplication sees argv, since Qt removes the options it knows itself from that
  // list.
  session.options.arguments.assign(argv, argv + argc);
  const std::string self = ExecutablePath();
  if (!self.empty() && !session.options.arguments.empty()) session.options.arguments[0] = self;

  QApplication app(argc, argv);
  QApplication::setApplicationName(kAppTitle);
  QApplication::setApplicationDisplayName(kAppTitle);

  InstallerInvocation inv;
  bool workbench = false;
  try {
    inv = ReadInstallerInvocation(session, "tessaret-gui", {"--workbench"});
    // --workbench is the one flag of its own passed above, so a list that is not empty means it
    // was given.
    workbench = !inv.ownFlags.empty();
    if (workbench) OpenInstallation(session, /*registryRequired=*/false);
  } catch (const std::exception& e) {
    // `inv` may not be filled when reading it failed, so the raw arguments decide about the box.
    return Refuse(e, !ScriptAnswers(session.options.arguments));
  }

  for (const std::string& w : SwitchWarnings(session.options.arguments))
    std::fprintf(stderr, "tessaret-gui: warning: %s\n", w.c_str());

  MainWindow window(session, workbench ? WindowMode::Workbench : WindowMode::Installer);
  // The feedback is set up before start(), which already reports through it.
  window.feedback().setAnswer(inv.settings.answer);
  window.feedback().setLogEcho(inv.settings.verbose);
  window.feedback().setFolderResolver([&session](const std::string& dir) { return session.paths.shown(dir); });
  for (const auto& [setting, value] : inv.settings.dialogs) window.feedback().setDialogAnswer(setting, value);
  window.show();
  int status = kExitFinished;
  try {
    window.start(inv);
    app.exec();
    // exec() returns once the window has closed; by then the installer has stored its status in
    // the window.
    status = workbench ? kExitFinished : window.exitStatus();
  } catch (const UsageError& e) {
    window.close();
    return Refuse(e, !inv.settings.answer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret-gui: %s\n", ErrorReport(e).c_str());
    status = kExitError;
  }
  // A log that cannot be saved turns success into an error, but does not replace the status of a
  // run that had already failed.
  if (!SaveLogIfAsked(session, window.feedback().logBook()) && status == kExitFinished) status = kExitError;
  return status;
}

}  // namespace tessaret
