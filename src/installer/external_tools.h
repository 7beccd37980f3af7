// The game's own programs run before the terrain is merged (terrain builder,
// season switcher), the HiTiles texture-pack installation, and running an
// outside program to its end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"
#include "platform/process.h"

namespace tessaret {

struct Session;

// What the texture-compression watch has seen so far (all 0 at start-up).
struct TextureWatch {
  uint8_t phase = 0;  // 0 textures, 1 far tiles, 2 night far tiles
  int32_t current = 0;
  int32_t previous = 0;
};

// How to start a program of the installation: a ".exe" starts through Wine
// (with the session's prefix) when Wine is installed.
ProcessSpec ProgramSpec(const Session& session, const std::filesystem::path& program,
                        std::vector<std::string> args, const std::filesystem::path& workingDir);

// "sptinstall.exe" in ExeDir + "bin" with "<TheaterDir>" -AUTO; a failed start
// logs, shows the fatal message and requests termination. Steps ProgressBar2.
void RunSptInstall(Session& session, Feedback& fb);

// Deletes the old compressed textures, redirects "misctexDir", "objectDir"
// and "theaterDir" to the theater, runs "SeasonSwitcher2.exe -0" while the
// watch reports progress every 3 s, and restores the three values.
void CompressTextures(Session& session, Feedback& fb);

// A run killed while the season switcher ran left the textures it replaces
// in "texture/tessaret-set-aside": they are put back (over what the switcher
// wrote), as that switcher never finished. Every start does this first.
// FileError when some cannot be put back (they stay there, and are named
// in the log).
void PutBackSetAsideTextures(const Paths& paths, Feedback& fb);

// One tick of the texture-compression watch (every 3 s while the season
// switcher runs): counts compressed textures or reads the far-tile number.
// A far-tile name that is not a number raises ConversionError.
void ddsTimerTimer(const Paths& paths, TextureWatch& watch, Feedback& fb);

// The Balkans update: theater list entry, the optional HiTiles installation,
// the two tools when their switches are set, corrected tiles otherwise.
void InstallBalkansHiTiles(Session& session, Feedback& fb);

// Developer operation for the Korea theater (BTN_HiTilesClick).
void InstallHiTiles(Session& session, Feedback& fb);

// Starts `program` hidden in `folder` (ExeDir when empty) and waits for it
// without sleeping. On failure shows "Error creating process! (...)" captioned
// "ZOV Installer" and returns false.
bool RunProcessAndWait(Session& session, const std::string& program, const std::vector<std::string>& parameters,
                       const std::string& folder, Feedback& fb);

// Adds "Balkans/Balkans.tdf" to the game's theater list when it is missing.
void AddBalkansToTheaterList(const Paths& paths, Feedback& fb);

}  // namespace tessaret
