// The workbench as a whole process: where its output goes, settings
// anywhere on the line, the settings file, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

// Runs the built workbench as a child process and checks what a caller sees: standard output,
// standard error and the exit status. Each test makes its own temporary folder and hands it to the
// program through settings and environment variables, so the tests share no state. Runs expected
// to succeed end with 0, calls refused for their arguments with 2, and a command that starts but
// cannot do its work with 1.
std::string Workbench() { return BuiltProgram("tessaret-workbench").string(); }

TEST(WorkbenchProcess, TheLogGoesToStandardOutputUnlessQuiet) {
  TempDir dir;
  // The configuration folder is the empty temporary one, so a settings file of the user who runs
  // the tests cannot change the output.
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.path().string()};
  const std::string exeDir = "--exe-dir=" + dir.path().string();
  // Settings before and after the command name alike.
  for (const auto& args : {std::vector<std::string>{Workbench(), exeDir, "estimate-size", "--center-lat=34.8"},
                           std::vector<std::string>{Workbench(), "estimate-size", exeDir, "--center-lat=34.8"}}) {
    const auto r = RunProgram(args, env);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // rfind with start 0 can match only at the very beginning, so this also fails when anything is
    // printed before the SRTMPath line. F4Dir is empty because no setting gives it.
    EXPECT_EQ(r.out.rfind("SRTMPath: " + dir.path().string() + "/\nF4Dir: \n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nsquareSize: "), std::string::npos) << r.out;
    // The caption goes to standard error, compared whole, so a log line straying there fails the
    // test.
    EXPECT_EQ(r.err, "Estimate size\n");
  }
  const auto quiet = RunProgram({Workbench(), "estimate-size", exeDir, "--quiet"}, env);
  // With both streams silent, the exit status is the only sign of success left.
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // --progress: the captions and progress, without the log lines.
  const auto progress = RunProgram({Workbench(), "estimate-size", exeDir, "--progress"}, env);
  EXPECT_EQ(progress.exitStatus, 0) << progress.err;
  EXPECT_EQ(progress.out, "");
  EXPECT_EQ(progress.err, "Estimate size\n");
}

// Piped together (2>&1 | cat), the progress line of a stage stays whole
// and the log lines that came meanwhile follow it.
TEST(WorkbenchProcess, OutputThroughOnePipeKeepsEachProgressLineWhole) {
  const char* data = std::getenv("TESSARET_REAL_DATA");
  // Without the variable the default folder is used; an empty value leaves just the file name,
  // looked up in the current folder.
  const std::filesystem::path tile = std::filesystem::path(data ? data : "/work/shared/data") / "N37E126.hgt";
  if (!std::filesystem::exists(tile)) GTEST_SKIP() << tile << " is not there";
  TempDir dir;
  const auto tiles = dir / "WIP/SrtmDev/SRTM/data fixed";
  std::filesystem::create_directories(tiles);
  std::filesystem::copy_file(tile, tiles / "N37E126.hgt");
  const std::string script = (dir / "both.sh").string();
  // RunProgram hands back the two streams separately, so a script has to join them. The quoted
  // "$@" passes each argument on unchanged, even one with spaces.
  testing::WriteText(script, "#!/bin/sh\n\"$@\" 2>&1 | cat\n");
  // The script is started directly through its #! line, which needs the execute permission.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto r = RunProgram({script, Workbench(), "--exe-dir=" + dir.path().string(), "--drive=e:=" + dir.path().string(),
                             "project-low-mem", "--center-lon=127", "--center-lat=37", "--left=126", "--right=126",
                             "--upper=37", "--lower=36"},
                            {"XDG_CONFIG_HOME=" + dir.path().string()});
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  // One unbroken string is searched for, so a log line landing inside the progress line, or
  // between it and the next caption, fails. Latitudes 37 to 36 at longitude 126 give two tiles,
  // N37E126 and then N36E126; only the first was copied.
  EXPECT_NE(r.out.find("\nProcessing file: N37E126.hgt\n0...10...20...30...40...50...60...70...80...90...100 - done.\n"
                       "Processing file: N36E126.hgt\n"),
            std::string::npos)
      << r.out;
}

// `list`: the commands by tab, with the handler names only for --verbose.
TEST(WorkbenchProcess, ListGroupsTheCommandsByTab) {
  TempDir dir;
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.path().string()};
  const auto plain = RunProgram({Workbench(), "list"}, env);
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_NE(plain.out.find("\nLx Visualization\n  "), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("  fix-normals "), std::string::npos);
  EXPECT_EQ(plain.out.find("BTN_"), std::string::npos) << plain.out;
  const auto verbose = RunProgram({Workbench(), "list", "--verbose"}, env);
  EXPECT_NE(verbose.out.find("  [BTN_fixnormalsClick]\n"), std::string::npos) << verbose.out;
}

// Each line of `list`: the command, what it does, and its caption (with its
// group), in columns that line up across tabs.
TEST(WorkbenchProcess, ListShowsWhatEachCommandDoesInAlignedColumns) {
  TempDir dir;
  const auto r = RunProgram({Workbench(), "list"}, {"XDG_CONFIG_HOME=" + dir.path().string()});
  ASSERT_EQ(r.exitStatus, 0);
  // Returns the whole line of a command, or an empty string if it is not listed. The space after
  // the name keeps a command from matching a longer one that starts the same. The match begins at
  // the line break before the line, hence the at + 1.
  const auto lineOf = [&](const std::string& command) {
    const auto at = r.out.find("\n  " + command + " ");
    if (at == std::string::npos) return std::string();
    return r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  };
  const struct {
    const char* command;
    const char* description;
    const char* caption;
  } rows[] = {
      {"interpolate", "fill the voids of the mesh in use from the posts around them", "Interpolate"},
      {"save-250m", "save the mesh in use as the theater's 250 m mesh", "Save 250m (Theater Creation)"},
      {"places-lines-to-polygons", "join populated-place lines into polygons", "Lines To Polygon (Populated places)"},
  };
  // Zero means not set yet. No real column can be 0, since every line starts with the command
  // name.
  std::size_t descriptionColumn = 0, captionColumn = 0;
  for (const auto& row : rows) {
    const std::string line = lineOf(row.command);
    ASSERT_FALSE(line.empty()) << row.command << " not listed:\n" << r.out;
    // The two spaces on each side make sure that the description stands whole, with a gap before
    // the caption.
    const auto d = line.find(std::string("  ") + row.description + "  ");
    ASSERT_NE(d, std::string::npos) << line;
    const auto c = line.rfind(std::string("  ") + row.caption);
    ASSERT_NE(c, std::string::npos) << line;
    // The caption must end the line: its two leading spaces and its length reach exactly to the
    // end, so trailing padding fails.
    EXPECT_EQ(c + 2 + std::string(row.caption).size(), line.size()) << line;
    // The first row sets the columns and the later ones must match them, though the names differ
    // in length: 11 characters for interpolate, 24 for places-lines-to-polygons.
    if (!descriptionColumn) descriptionColumn = d, captionColumn = c;
    EXPECT_EQ(d, descriptionColumn) << line;
    EXPECT_EQ(c, captionColumn) << line;
  }
}

TEST(WorkbenchProcess, RefusedCallsExitTwoBeforeAnythingRuns) {
  TempDir dir;
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.path().string()};
  const std::string exeDir = "--exe-dir=" + dir.path().string();
  // Each error is looked for as a part of standard error. An unknown option after the command name
  // is reported as that command's parameter, one before it as a setting. --quiet takes no value,
  // so --quiet=1 counts as unknown.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"estimate-size", "--center-lat=north"}, "estimate-size: --center-lat=north is not a number: --center-lat takes a number from -90 to 90"},
      {{"make-demo", "--size=big"}, "make-demo: --size=big is not an integer: --size takes an integer from 512 to 4096, a multiple of 512"},
      {{"estimate-size", "--wine-prefix"}, "--wine-prefix is missing its value: --wine-prefix=DIR"},
      {{"estimate-size", "--log=" + (dir / "none/log.txt").string()}, "does not exist"},
      {{"estimate-size", "--frobnicate=1"}, "estimate-size: unknown parameter --frobnicate"},
      {{"--frobnicate", "estimate-size"}, "unknown setting --frobnicate"},
      {{"estimate-size", "--quiet=1"}, "unknown setting --quiet=1"},
      {{"estimate-size", "+", "--script"}, "--script is missing its value: --script=FILE"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{Workbench(), exeDir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunProgram(args, env);
    EXPECT_EQ(r.exitStatus, 2) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // nothing ran, nothing logged
  }
  // The arguments are fine here, but the folder holds no theater.250, so the command fails while
  // running and the status is 1 instead of 2.
  const auto failed = RunProgram({Workbench(), exeDir, "load-250m"}, env);
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_NE(failed.err.find("theater.250"), std::string::npos) << failed.err;
}

TEST(WorkbenchProcess, TheSettingsFileGivesTheSettingsAndTheCommandLineOverridesThem) {
  TempDir dir;
  std::filesystem::create_directories(dir / "cfg/tessaret");
  std::filesystem::create_directories(dir / "other");
  testing::WriteText(dir / "cfg/tessaret/settings.ini",
                     "[settings]\r\nexe-dir=" + dir.path().string() + "\r\n[drives]\r\nh=" + dir.path().string() + "\r\n");
  // An empty XDG_CONFIG_HOME must count as unset, so that the file is looked for under
  // HOME/.config.
  const std::vector<std::string> env{"XDG_CONFIG_HOME=", "HOME=" + (dir / "home").string()};
  // The rename below needs the parent folder to exist already.
  std::filesystem::create_directories(dir / "home/.config");
  std::filesystem::rename(dir / "cfg/tessaret", dir / "home/.config/tessaret");
  // No --exe-dir is given, so the path in the log can come only from the file.
  auto r = RunProgram({Workbench(), "estimate-size"}, env);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.rfind("SRTMPath: " + dir.path().string() + "/\n", 0), 0u) << r.out;
  r = RunProgram({Workbench(), "estimate-size", "--exe-dir=" + (dir / "other").string()}, env);
  EXPECT_EQ(r.out.rfind("SRTMPath: " + (dir / "other").string() + "/\n", 0), 0u) << r.out;
  r = RunProgram({Workbench(), "--help"}, env);
  EXPECT_NE(r.out.find("Settings file: " + (dir / "home/.config/tessaret/settings.ini").string() + " (found)\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tessaret
