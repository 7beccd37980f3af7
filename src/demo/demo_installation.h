// A complete, deterministic installation for the demo and for tests: a
// Wine-style prefix with the game's registry key, a game folder with the
// Balkans theater's terrain files, and an installer folder with the mesh,
// the objective data and the tile-set file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/feedback.h"

namespace tessaret {

struct DemoOptions {
  std::filesystem::path dir;  // created when missing; must be empty or absent
  uint32_t seed = 1;
  uint32_t size = 4096;       // N0, posts per side of level 0: 512, 1024 … 4096
};

// Where the parts of a demo installation lie (native paths).
struct DemoInstallation {
  std::filesystem::path prefix;    // Wine prefix: system.reg, dosdevices/c:
  std::filesystem::path registry;  // prefix / "system.reg"
  std::filesystem::path gameDir;   // the game folder ("basedir")
  std::filesystem::path terrainDir;
  std::filesystem::path exeDir;    // the installer folder (ExeDir)
  std::string gameDirWindows;      // "C:\..." as the registry holds it
};

// The layout of a demo installation under `dir`, without writing anything.
DemoInstallation DemoLayout(const std::filesystem::path& dir);

// Writes the demo installation. UsageError for a bad size or a folder that
// already holds files.
DemoInstallation MakeDemoInstallation(const DemoOptions& options, Feedback& fb);

}  // namespace tessaret
