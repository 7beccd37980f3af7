/*
 * Runs the batch conversions from e00 exports to tdf, ".kel" and world files, and builds the
 * objectives csv from two finished tdf files. The conversions share one path: pick the files,
 * optionally clean each one, parse it into memory, and write the outputs at the end. The tdf
 * conversions also size the view's tdf grid first, because the projector marks points in it, and
 * switch its display on afterwards. The csv step reads what the folder conversion wrote with
 * projection on, so it has to run after that.
 */
#include "dcw/e00_conversion.h"

#include <map>

#include "core/errors.h"
#include "core/file_io.h"
#include "dcw/e00_clean.h"
#include "dcw/e00_coverage.h"
#include "dcw/e00_folders.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_text.h"
#include "dcw/e00_world.h"
#include "platform/files.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

const std::string kTdfFolder = "theater\\e00\\";

// Gives the native path of the tdf output folder, creating it on the way, so that the writers can
// rely on it being there.
fs::path TdfFolder(const Paths& paths) {
  const fs::path folder = paths.native(paths.ExeDir + kTdfFolder);
  if (!CreateFolder(folder)) throw FileError("create", folder.string(), "the folder cannot be made");
  return folder;
}

// Has to run before any projecting, since the projector marks its points in this grid; marks of an
// earlier run are cleared. Negative mesh sizes count as 0 and give an empty grid.
void ResetTdfGrid(const MeshState& mesh, ViewState& view) {
  view.TdfGrid.resize(std::max(mesh.GridWidth, 0), std::max(mesh.GridHeight, 0), 0);
}

// Every converted e00 file below `root`, in the batch's order, with the
// folder listing between ("listing dir" lines when `logFolders`).
template <class Take>
void ForEachConvertedE00(const fs::path& root, bool logFolders, Feedback& fb, Take take) {
  // Both listings are complete before `take` sees a file, so cleaning may replace files during the
  // walk without disturbing it.
  for (const fs::path& folder : ListSubfoldersRecursive(root)) {
    if (logFolders) fb.log("listing dir " + (folder / "").string());
    for (const std::string& name : ListFolderFiles(folder))
      if (IsConvertedE00Name(name)) take(folder / name, name);
  }
}

}  // namespace

// Nothing is written until every file has been parsed, so a FileError while cleaning ends the run
// with the old tdf files untouched. A file that stops early does not end the run: the lines read
// before the stop are still collected.
void ConvertE00FoldersToTdf(const fs::path& root, const E00TdfSettings& settings, const MeshState& mesh,
                            ViewState& view, const Paths& paths, Feedback& fb) {
  fb.log("aWidth250 " + IntToStr(mesh.GridWidth));
  fb.log("aHeight250 " + IntToStr(mesh.GridHeight));
  ResetTdfGrid(mesh, view);
  E00Projector projector(settings.projection, mesh, view.TdfGrid);
  std::map<std::string, std::vector<std::string>> collections;
  ForEachConvertedE00(root, false, fb, [&](const fs::path& path, const std::string&) {
    fb.log(path.string());
    if (settings.cleanup) CleanE00File(path, fb);
    auto result = ParseE00ToTdf(path, settings.project ? &projector : nullptr, fb);
    // Collected under the coverage named inside the file, not under its file name; several files
    // of one coverage are joined in walking order.
    auto& lines = collections[result.coverage];
    lines.insert(lines.end(), std::make_move_iterator(result.lines.begin()), std::make_move_iterator(result.lines.end()));
  });
  const fs::path folder = TdfFolder(paths);
  // Indexing the map creates an empty list for a coverage that no file had, and so its tdf file is
  // written empty instead of keeping old content.
  for (const E00Coverage& c : E00Coverages())
    if (!c.tdfFile.empty()) WriteLines(folder / std::string(c.tdfFile), collections[std::string(c.name)]);
  fb.log("done converting e00s!");
  view.ShowTdfGrid = true;
}

void ConvertSingleE00ToTdf(const fs::path& file, const E00TdfSettings& settings, const MeshState& mesh,
                           ViewState& view, const Paths& paths, Feedback& fb) {
  std::error_code ec;
  // Checked before the grid is reset, so a wrong path leaves the view as it was.
  if (!fs::is_regular_file(file, ec))
    throw FileError("read", file.string(), fs::exists(file, ec) ? "it is not a file" : "no such file");
  ResetTdfGrid(mesh, view);
  if (settings.cleanup) CleanE00File(file, fb);
  E00Projector projector(settings.projection, mesh, view.TdfGrid);
  const auto result = ParseE00ToTdf(file, settings.project ? &projector : nullptr, fb);
  // The coverage name comes from inside the file: only a known one names
  // the output, so that no header can point the file elsewhere.
  if (!FindE00Coverage(result.coverage))
    throw ConversionError(file.string() + " is no e00 export of a known coverage (" +
                          (result.stopped.empty() ? "coverage '" + result.coverage + "'" : result.stopped) +
                          "); nothing was written");
  // The coverage name keeps its own extension: "ponet.e00" gives "ponet.e00.kel".
  WriteLines(TdfFolder(paths) / (result.coverage + ".kel"), result.lines);
  view.ShowTdfGrid = true;
  // What was read before a damaged line is kept, and the run says it stopped.
  if (!result.stopped.empty())
    throw ConversionError(file.string() + ": " + result.stopped + "; the " + IntToStr(int64_t(result.lines.size())) +
                          " lines read before it were written");
}

void ConvertWorldE00(const fs::path& root, const fs::path& outFolder, bool fix, NumberFormat numbers, Feedback& fb) {
  std::map<std::string, E00WorldFile> files;  // by world file name
  // emplace leaves an existing entry alone, so coverages that name the same world file would share
  // one.
  for (const E00Coverage& c : E00Coverages())
    if (!c.worldFile.empty()) files.emplace(std::string(c.worldFile), NewE00WorldFile(c.section, numbers));
  ForEachConvertedE00(root, true, fb, [&](const fs::path& path, const std::string& name) {
    fb.log(path.string());
    if (fix) CleanE00File(path, fb);
    // Here the file name picks the world file. The walk passes only names with a known coverage,
    // so the pointer is not null.
    ConvertE00ToLonLat(path, files.at(std::string(E00CoverageOfFileName(name)->worldFile)), fb);
  });
  if (!CreateFolder(outFolder)) throw FileError("create", outFolder.string(), "the folder cannot be made");
  for (auto& [name, file] : files) {
    WriteLines(outFolder / (name + ".txt"), file.text);
    WriteFileAtomic(outFolder / name, file.bytes.bytes());
  }
  fb.log("done converting e00s!");
}

// Turns each tdf line into one csv row. "AIRPORT 1 512,300 A Big Lake" as the first airport
// becomes "Big Lake, 4, 1779, 512, 300, 0, 2, 4, 0, 40, 2". The csv is written once at the end, so
// a bad line leaves the earlier file in place.
void CreateObjectivesCsv(const Paths& paths, Feedback& fb) {
  std::vector<std::string> csv = {"2.0 Objective Generate", "Name, Id, Object, X, Y, Z, Owner, CampId, Parent, Priority, FOwner"};
  const fs::path folder = paths.native(paths.ExeDir + kTdfFolder);
  // Runs on across both sources, so no id occurs twice.
  int id = 4;
  struct Source {
    const char* file;
    int object, priority;
  };
  for (const Source& s : {Source{"airports.tdf", 1779, 40}, Source{"label.tdf", 1780, 20}}) {
    const auto lines = ReadLines(folder / s.file);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string line = lines[k];
      // Splits "x,y" into two fields, and keeps a comma inside a name from adding a csv column.
      for (char& c : line)
        if (c == ',') c = ' ';
      const auto f = SplitTokens(line, ' ');
      if (f.size() < 4)
        throw UsageError(std::string(s.file) + " line " + std::to_string(k + 1) + " holds no position: '" + lines[k] + "'");
      std::string name;
      // Fields 0 to 4 are type word, count, x, y and code; the name is the rest, joined again with
      // single blanks.
      for (std::size_t j = 5; j < f.size(); ++j) name += (name.empty() ? "" : " ") + f[j];
      if (name.empty()) name = "NoName" + IntToStr(id);
      int x = 0, y = 0;
      try {
        x = StrToInt(f[2]);
        y = StrToInt(f[3]);
      } catch (const ConversionError& e) {
        // Thrown again to add the file and line, which the number parser does not know.
        throw ConversionError(std::string(s.file) + " line " + std::to_string(k + 1) + ": " + e.what() +
                              " (a tdf file written without projection holds degrees, not theater cells)");
      }
      const std::string ids = IntToStr(id);
      csv.push_back(name + ", " + ids + ", " + IntToStr(s.object) + ", " + IntToStr(x) + ", " + IntToStr(y) + ", " +
                    "0, " + "2, " + ids + ", " + "0, " + IntToStr(s.priority) + ", " + "2");
      ++id;
    }
  }
  WriteLines(folder / "objectives.csv", csv);
}

}  // namespace tessaret
