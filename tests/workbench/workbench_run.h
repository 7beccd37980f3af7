// Runs the built workbench as a developer does: from a folder of their own,
// with an empty home (no Wine prefix, no settings file, no drive mapped) and
// an installer folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret::testing {

class WorkbenchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& d : {exeDir, home, cwd}) std::filesystem::create_directories(d);
  }

  // `shellFirst` runs before the program in the same shell ("ulimit -n 256").
  ProgramResult run(const std::vector<std::string>& words, const std::string& shellFirst = "") {
    std::string command = "unset WINEPREFIX; " + shellFirst + (shellFirst.empty() ? "" : "; ") + "cd " +
                          Quoted(cwd.string()) + " && exec " + Quoted(workbench) + " " +
                          Quoted("--exe-dir=" + exeDir.string());
    for (const auto& w : words) command += " " + Quoted(w);
    return RunProgram({"/bin/sh", "-c", command},
                      {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string()});
  }

  static std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

  TempDir root;
  const std::filesystem::path exeDir = root / "program" / "installer";
  const std::filesystem::path home = root / "home";
  const std::filesystem::path cwd = root / "work";
  const std::string workbench = BuiltProgram("tessaret-workbench").string();
};

}  // namespace tessaret::testing
