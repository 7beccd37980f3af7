// Program-wide paths and the one place where the program's Windows-style
// path strings become native paths.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tessaret {

// Turns a Windows-style path string ("C:\Games\F4\THEATER.L0",
// ExeDir + "terrain\terrain.dat") into a native path. Implemented by the
// platform layer's drive map; the default only turns backslashes into '/'.
class PathResolver {
 public:
  virtual ~PathResolver() = default;
  virtual std::filesystem::path native(const std::string& windowsPath) const;
  // The Windows form of a native path, for parameters of Windows programs.
  virtual std::string windows(const std::filesystem::path& nativePath) const;
};

struct Paths {
  std::string ExeDir;       // installer folder, with trailing separator
  std::string SRTMPath = "E:\\WIP\\SrtmDev\\SRTM\\data fixed\\";
  std::string PalettePath;  // ExeDir + "bin\palette.bmp"
  std::string F4Dir;        // game folder, registry value "basedir"
  std::string TheaterDir;   // F4Dir + "\balkans\terrdata"
  std::string TerrainDir;   // TheaterDir + "\terrain\"
  std::string TextureDir;   // TheaterDir + "\texture\"
  std::string TheaterName = "korea";

  std::shared_ptr<const PathResolver> resolver = std::make_shared<PathResolver>();

  std::filesystem::path native(const std::string& windowsPath) const { return resolver->native(windowsPath); }
  std::string windows(const std::filesystem::path& p) const { return resolver->windows(p); }
  // The native path of a Windows-style path as text: the one form in which
  // messages and the log show a path. Empty stays empty.
  std::string shown(const std::string& windowsPath) const {
    return windowsPath.empty() ? std::string() : native(windowsPath).string();
  }

  // Sets TheaterDir, TerrainDir and TextureDir from F4Dir.
  void deriveTheaterPaths();
};

}  // namespace tessaret
