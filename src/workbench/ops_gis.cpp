// Workbench operations of the exchange with GIS programs: georeferenced
// exports, elevation sources of any raster form, shoreline polygons of any
// vector form. They need GDAL; a build without it refuses them.
#include <cmath>

#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/errors.h"
#include "gis/dem_import.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/hgt_geotiff.h"
#include "gis/land_use_geotiff.h"
#include "gis/level_geotiff.h"
#include "gis/mesh_georeference.h"
#include "gis/shoreline_import.h"

namespace tessaret {

namespace {

// Moves data between the session and GIS files. Each export builds a GeoRaster from the mesh, a
// level file or a tile and passes it to Written, the one place that writes the GeoTIFF and its
// optional side files. The imports hand over their parameters to a converter that does the whole
// job. Handlers ask for GDAL first and for their file names before they read any data, so a
// refused command has written nothing. The two lists of operations are joined at the end.
constexpr const char* kGisTab = "GIS";
constexpr ValueRange kLongitudes{-180, 180};
constexpr ValueRange kLatitudes{-90, 90};
constexpr ValueRange kMetres{-2.1e7, 2.1e7};  // a projected coordinate on the earth

// An empty value counts as not given, so --file= is refused just like a missing --file. The result
// is the native form of the path, which is why callers don't convert it again.
std::filesystem::path Required(const Session& s, const Params& p, const std::string& name) {
  if (p.text(name).empty()) throw UsageError("give --" + name + "=FILE");
  return s.paths.native(p.text(name));
}

// Returns a fresh list on each call, because the mesh and level exports each add their own
// parameters before and after these two. The defaults are in the form of option text, and a
// handler that must tell a default from a typed value asks given().
std::vector<ParamDecl> Centre() {
  return {{"center-lon", ParamKind::Number, "-114", "ED_center_lon", "projection centre longitude, degrees", kLongitudes},
          {"center-lat", ParamKind::Number, "39", "ED_center_lat", "projection centre latitude, degrees", kLatitudes}};
}

// The GeoTIFF, and with --world-file its .tfw and .prj.
void Written(const std::filesystem::path& file, const GeoRaster& r, const Params& p, Feedback& fb) {
  // The GeoTIFF goes first: an exception from it leaves no world file or .prj without its raster.
  WriteGeoTiff(file, r);
  if (p.flag("world-file")) {
    WriteWorldFiles(file, r);
    fb.log("world file and .prj written beside it");
  }
  fb.log("GeoTIFF written: " + file.string() + " (" + IntToStr(r.width) + " x " + IntToStr(r.height) + ", " +
         IntToStr(int64_t(r.bands.size())) + (r.bands.size() == 1 ? " band)" : " bands)"));
}

// The mesh was made by a projection of this session: its layout and centre
// are where its posts lie. UsageError for a given layout or centre that
// contradicts them, which would place the mesh elsewhere on the earth.
void FollowMeshMaking(const MeshMaking& made, const Params& p, MeshGeoreference& where, Feedback& fb) {
  // The degrees are formatted with a decimal point whatever number format the session uses.
  const std::string about = FormatGeneral(made.centreLon, {'.'}) + " E " + FormatGeneral(made.centreLat, {'.'}) + " N";
  const std::string by =
      "the mesh in use was made by \"" + made.madeBy + "\" in the " + made.layout + " layout about " + about;
  // Only a layout the user typed can contradict the mesh. The default "laea" is passed over
  // silently, so a mesh made in another layout exports without --layout.
  if (p.given("layout") && p.text("layout") != made.layout)
    throw UsageError(by + "; --layout=" + p.text("layout") + " would place it elsewhere (leave --layout out)");
  // The tolerance of 1e-9 degrees is about 0.1 mm on the ground. It absorbs rounding between the
  // typed text and the stored number: 39.0000000001 passes for a mesh centred at 39, while 39.001
  // is refused.
  const auto contradicts = [&](const char* name, double value) {
    if (p.given(name) && std::fabs(p.number(name) - value) > 1e-9)
      throw UsageError(by + "; --" + name + "=" + p.text(name) + " would place it elsewhere (leave it out)");
  };
  // Both checks come before the first assignment to where, so a refusal leaves it unchanged.
  contradicts("center-lon", made.centreLon);
  contradicts("center-lat", made.centreLat);
  where.layout = ParseMeshLayout(made.layout);
  where.centreLon = made.centreLon;
  where.centreLat = made.centreLat;
  // Logged on success too, so the user sees which layout and centre replaced the defaults.
  fb.log(by);
}

// Settles the position of the mesh in three steps, each overriding the one before: the options
// with their defaults, the special centre of one layout, and last the record of how the mesh was
// made.
void ExportMesh(Session& s, const Params& p, Feedback& fb) {
  RequireGdal("export-geotiff");
  RequireMeshIdle(s);
  const auto file = Required(s, p, "file");
  MeshGeoreference where;
  where.layout = ParseMeshLayout(p.text("layout"));
  where.centreLon = p.number("center-lon");
  where.centreLat = p.number("center-lat");
  where.west = p.number("west");
  where.north = p.number("north");
  // Asks given() and not the values, since the default 0 is also a valid longitude and latitude. A
  // post at 0, 0 is accepted when both options are typed.
  if (where.layout == MeshLayout::Geographic && !(p.given("west") && p.given("north")))
    throw UsageError("the geographic layout needs --west and --north: the longitude and latitude of the first post");
  // This layout has its own default centre, while the parameter list can only declare one default
  // (-114, 39). Each coordinate is replaced on its own: with --center-lon=5 alone the centre
  // becomes 5, 34.8.
  if (where.layout == MeshLayout::Zar2aredoda) {
    if (!p.given("center-lon")) where.centreLon = -7.77;
    if (!p.given("center-lat")) where.centreLat = 34.8;
  }
  // A null result means that no making is recorded, and the options alone decide. This comes after
  // the block above so that the recorded centre wins over its defaults.
  if (const MeshMaking* made = MeshMakingOf(s.mesh)) FollowMeshMaking(*made, p, where, fb);
  const GeoRaster r = MeshRaster(s.mesh, where);
  Written(file, r, p, fb);
}

void ExportLevel(Session& s, const Params& p, Feedback& fb) {
  RequireGdal("export-level-geotiff");
  const auto file = Required(s, p, "file");
  // The default origin is found by counting posts of 250 m from the mesh's own origin. With size0
  // 4096, half is 2047: a theater centre at post 2047 gives the mesh origin itself, and one at
  // 3047 lies 1000 posts further, so the origin moves by 250000 m. Rows run southwards while
  // projected y grows northwards, hence the minus for y. Each axis can be overridden separately.
  LevelGeoreference where;
  where.level = p.integer("level");
  where.size0 = p.flag("size128") ? 8192 : 4096;
  where.centreLon = p.number("center-lon");
  where.centreLat = p.number("center-lat");
  // The level's north-west post is the selection's first post: the theater
  // centre sits at selection post N/2 - 1 of the mesh it was cut from.
  const int half = where.size0 / 2 - 1;
  where.originX = p.given("origin-x") ? p.number("origin-x")
                                      : s.mesh.ProjOriginX + (s.mesh.TheaterCenterPosX - half) * 250.0;
  where.originY = p.given("origin-y") ? p.number("origin-y")
                                      : s.mesh.ProjOriginY - (s.mesh.TheaterCenterPosY - half) * 250.0;
  // The default name follows the level, so level 2 reads THEATER.L2 in the theater terrain folder.
  // A typed name is used as it is and need not agree with --level.
  std::string level = p.text("level-file");
  if (level.empty()) level = s.paths.TerrainDir + "THEATER.L" + IntToStr(where.level);
  // Both the typed and the default name are converted here, once.
  const GeoRaster r = LevelRaster(s.paths.native(level), where, fb);
  Written(file, r, p, fb);
}

// The file to write is checked before the tile is opened, so when both are missing the message
// names --file.
void ExportTile(Session& s, const Params& p, Feedback& fb) {
  RequireGdal("export-tile-geotiff");
  const auto file = Required(s, p, "file");
  const GeoRaster r = HgtRaster(Required(s, p, "tile"), fb);
  Written(file, r, p, fb);
}

// One definition for the four exports. The name must stay "world-file", because Written looks the
// flag up by that text.
ParamDecl WorldFileParam() {
  return {"world-file", ParamKind::Flag, "false", "", "also write a world file (.tfw) and a .prj beside it"};
}

// Differs from the tile export only in the reader that makes the raster. Both rely on Written for
// the output and the log line.
void ExportLandUse(Session& s, const Params& p, Feedback& fb) {
  RequireGdal("export-land-use-geotiff");
  const auto file = Required(s, p, "file");
  const GeoRaster r = LandUseRaster(Required(s, p, "tile"), fb);
  Written(file, r, p, fb);
}

// The parameter names here are the keys the handlers look up, so a rename has to be made in both
// places. The ranges declared here are not repeated in the handlers.
std::vector<Operation> ExportOperations() {
  // The file is inserted at the front and the rest appended, which gives the order file, centre,
  // layout, position, world file.
  auto meshParams = Centre();
  meshParams.insert(meshParams.begin(), {"file", ParamKind::Path, "", "", "the GeoTIFF to write"});
  // The listed choices are the texts passed to ParseMeshLayout, so a new layout needs an entry
  // here as well as support there.
  meshParams.push_back(ChoiceParam("layout", "laea", "",
                                   "laea (the projection about the centre), zar2aredoda (the square about the centre, "
                                   "default 34.8 N 7.77 W) or geographic (480 posts a degree from --west, --north)",
                                   {"laea", "zar2aredoda", "geographic"}));
  // The 0 of --west and --north only fills the declaration: ExportMesh refuses the geographic
  // layout unless both are typed.
  meshParams.push_back({"west", ParamKind::Number, "0", "", "geographic: longitude of the first column", kLongitudes});
  meshParams.push_back({"north", ParamKind::Number, "0", "", "geographic: latitude of the first row", kLatitudes});
  meshParams.push_back(WorldFileParam());
  auto levelParams = Centre();
  // The four entries go in front of the centre in the order written here.
  levelParams.insert(levelParams.begin(),
                     {{"file", ParamKind::Path, "", "", "the GeoTIFF to write"},
                      {"level", ParamKind::Integer, "0", "", "the level", ValueRange{0, 5}},
                      {"level-file", ParamKind::Path, "", "", "the level file (default TerrainDir\\THEATER.Lk)"},
                      {"size128", ParamKind::Flag, "false", "CB_128", "8192-post theater, else 4096"}});
  // The 0 shown as default is not used for either origin. ExportLevel takes the value from the
  // loaded mesh unless the option is typed, so a typed 0 does mean 0.
  levelParams.push_back({"origin-x", ParamKind::Number, "0", "",
                         "projected x of the level's north-west post (default: from the loaded mesh and its centre)", kMetres});
  levelParams.push_back({"origin-y", ParamKind::Number, "0", "", "projected y of that post", kMetres});
  levelParams.push_back(WorldFileParam());
  return {
      {"export-geotiff", "ExportMeshGeoTiff", "Export GeoTIFF", kGisTab, "Export", meshParams, ExportMesh,
       "writes --file, a GeoTIFF of the mesh in use; with --world-file also its .tfw and .prj",
       "save the mesh in use as a GeoTIFF"},
      {"export-level-geotiff", "ExportLevelGeoTiff", "Export level GeoTIFF", kGisTab, "Export", levelParams, ExportLevel,
       "reads --level-file (TerrainDir + \"THEATER.Lk\") and its offset file; writes --file",
       "save a theater level file as a GeoTIFF"},
      {"export-tile-geotiff", "ExportTileGeoTiff", "Export tile GeoTIFF", kGisTab, "Export",
       {{"tile", ParamKind::Path, "", "", "the SRTM-3 tile (.hgt)"},
        {"file", ParamKind::Path, "", "", "the GeoTIFF to write"},
        WorldFileParam()},
       ExportTile, "reads --tile; writes --file", "save an SRTM-3 tile as a GeoTIFF"},
      {"export-land-use-geotiff", "ExportLandUseGeoTiff", "Export land-use GeoTIFF", kGisTab, "Export",
       {{"tile", ParamKind::Path, "", "", "the land-use or forest tile (.fdd)"},
        {"file", ParamKind::Path, "", "", "the GeoTIFF to write"},
        WorldFileParam()},
       ExportLandUse, "reads --tile; writes --file", "save a land-use tile as a GeoTIFF"},
  };
}

void ImportDemOp(Session& s, const Params& p, Feedback& fb) {
  RequireGdal("import-dem");
  // Tested here and not through Required because the import keeps the name as text, and ImportDem
  // receives the session's paths along with it.
  if (p.text("file").empty()) throw UsageError("give --file=RASTER");
  DemImport im;
  im.source = p.text("file");
  // An empty option stands for the session's SRTM folder.
  im.tileDir = p.text("tile-dir").empty() ? s.paths.SRTMPath : p.text("tile-dir");
  // Runs after the default is filled in, so the session's own folder is checked as well as a typed
  // one, and before the import starts.
  RequireMappedDrive(s.paths, im.tileDir, "the tile folder");
  im.layout = ParseTileLayout(p.text("layout"));
  im.resampling = p.text("resampling");
  im.sourceSrs = p.text("source-srs");
  // Bands count from 1, as in GDAL, and the declared range keeps 0 out.
  im.band = p.integer("band");
  ImportDem(im, s.paths, fb);
}

// The short import of shorelines has its handler inside the table; the raster import has a named
// one because it resolves defaults first.
std::vector<Operation> ImportOperations() {
  return {
      {"import-dem", "ImportDem", "Import elevations", kGisTab, "Import",
       {{"file", ParamKind::Path, "", "", "the raster: GeoTIFF, SRTM-1 tile, netCDF, any form GDAL reads"},
        {"tile-dir", ParamKind::Path, "", "", "the tile folder (default: the SRTM folder)"},
        ChoiceParam("layout", "latitude-folders", "",
                    "latitude-folders (DIR\\N41\\N41E000.hgt) or flat (DIR\\N41E000.hgt); the projections read both",
                    {"latitude-folders", "flat"}),
        ChoiceParam("resampling", "nearest", "", "nearest, bilinear, cubic or average",
                    {"nearest", "bilinear", "cubic", "average"}),
        {"source-srs", ParamKind::Text, "", "", "where the raster lies when it does not say (EPSG:4326, a PROJ string)"},
        {"band", ParamKind::Integer, "1", "", "the band of elevations", ValueRange{1, 65535}}},
       ImportDemOp, "reads --file; writes a tile for each degree it covers into --tile-dir (SRTMPath)",
       "cut a GIS elevation raster into 1-degree SRTM tiles"},
      {"import-shorelines", "ImportShorelines", "Import shorelines", kGisTab, "Import",
       {{"file", ParamKind::Path, "", "", "the polygons: shapefile, GeoPackage, any vector form GDAL reads"},
        {"level-field", ParamKind::Text, "", "", "the attribute holding each polygon's level, 1 .. 4"},
        {"output", ParamKind::Path, "", "", "the GSHHS file to write (.b)"},
        {"layer", ParamKind::Text, "", "", "the layer (default: the first)"},
        {"source-srs", ParamKind::Text, "", "",
         "where the polygons lie when the layer does not say (EPSG:4326, a PROJ string)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireGdal("import-shorelines");
         // Stops at the first empty name, in this order. The layer and source-srs options are left
         // out because empty is a valid value for them.
         for (const char* name : {"file", "level-field", "output"})
           if (p.text(name).empty()) throw UsageError(std::string("give --") + name + "=...");
         // The fields are filled by position and all five are text, so the compiler would not
         // notice two of them swapped. The order is file, level field, output, layer, source
         // reference system.
         ImportShorelines({p.text("file"), p.text("level-field"), p.text("output"), p.text("layer"), p.text("source-srs")},
                          s.paths, fb);
       },
       "reads --file; writes --output", "convert GIS polygons into a GSHHS shoreline file"},
  };
}

}  // namespace

// Exports come first in the returned list, then imports, each in the order of its own table.
std::vector<Operation> GisOperations() {
  std::vector<Operation> all = ExportOperations();
  // The temporary list lives until the loop ends, so its elements can be moved out instead of
  // copied.
  for (auto& op : ImportOperations()) all.push_back(std::move(op));
  return all;
}

}  // namespace tessaret
