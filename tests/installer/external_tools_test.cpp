/*
 * Runs the installer's steps that depend on other programs against real files in a temporary
 * folder, then compares what is on disk and in the recorded feedback with the expected result.
 * Shell scripts play the game's tools and note the folder and arguments they were started with.
 * The base fixture builds a drive C:, a registry file and a theater, and a second fixture adds the
 * tile pack on top of it. The installation functions share one session, which carries paths,
 * options and registry and collects the names of failed steps, so cases that reuse it reset what
 * they check.
 */
#include "installer/external_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <set>

#include "installer/installation.h"
#include "installer/scrambler.h"
#include "state/session.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/drive_map.h"
#include "platform/registry.h"
#include "platform/zip_archive.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

// The names are sorted, so expected lists don't depend on the order in which entries were added.
// An archive that cannot be opened gives one entry naming its path, which makes the comparison
// fail with a readable text. The archive is only read, so it is closed with a discard and nothing
// is written back.
std::vector<std::string> ZipEntries(const fs::path& archive) {
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!z) return {"<cannot open " + archive.string() + ">"};
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.emplace_back(zip_get_name(z, i, 0));
  zip_discard(z);
  std::sort(names.begin(), names.end());
  return names;
}

// A game installation and an installer folder in a temporary folder, with
// PATH pointing at an empty folder so that no Wine is found: the game's
// programs are stand-in shell scripts of the tests.
class ExternalTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before PATH is replaced below. With no PATH in the environment oldPath_ stays empty,
    // and TearDown then sets an empty one.
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    fs::create_directories(tmp / "no-wine");
    setenv("PATH", (tmp / "no-wine").c_str(), 1);

    // The game on drive C: as in a Wine prefix; the installer folder where
    // the program lies.
    auto drives = std::make_shared<DriveMap>();
    // Maps C: to a host folder, so "C:\F4" in the session and tmp/drive_c/F4 in the checks are the
    // same place.
    drives->add('c', tmp / "drive_c");
    Paths& p = session.paths;
    p.resolver = drives;
    // The slash at the end is needed: paths are formed by plain appending, as in ExeDir + "bin" in
    // the last test.
    p.ExeDir = (tmp / "installer").string() + "/";
    p.F4Dir = "C:\\F4";
    // Has to follow the assignment of F4Dir, from which the theater's folders are worked out.
    p.deriveTheaterPaths();
    exe = tmp / "installer";
    game = tmp / "drive_c" / "F4";
    theater = game / "balkans" / "terrdata";
    fs::create_directories(exe / "bin");
    fs::create_directories(theater / "terrain");
    fs::create_directories(theater / "texture");
    session.registry = std::make_shared<RegistryFile>(
        RegistryFile::Empty(tmp / "system.reg", RegistryFile::Format::WineSystemReg));
    // The values point at the Korea side of the game, not at the Balkans theater. A test can
    // therefore tell the temporary values a tool sees from the ones that must be back afterwards.
    session.registry->writeString(kGameKey, "basedir", p.F4Dir);
    session.registry->writeString(kGameKey, "misctexDir", "C:\\F4\\terrdata\\misctex");
    session.registry->writeString(kGameKey, "objectDir", "C:\\F4\\terrdata\\objects");
    session.registry->writeString(kGameKey, "theaterDir", "C:\\F4\\terrdata\\korea");
    // Saved to disk because the checks load system.reg afresh and one script copies the file while
    // it runs.
    session.registry->save();
  }
  // The environment belongs to the whole process, so without this the next test would save the
  // replaced PATH as the old one.
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  // A stand-in program: a shell script that first records its working
  // folder and arguments in "<name>.args".
  void StandIn(const std::string& name, const std::string& body) {
    const fs::path p = exe / "bin" / name;
    // The script sets its own PATH, since the one it inherits leads to an empty folder and sleep,
    // cp or mkdir would not be found. printf repeats its format for each argument, giving one line
    // for the working folder and one per argument. The .args file has a relative name, so it lands
    // in bin only if the program was really started there.
    WriteText(p, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$PWD\" \"$@\" > \"" + name + ".args\"\n" + body + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string Args(const std::string& name) { return ReadText(exe / "bin" / (name + ".args")); }
  // Reads the file on disk and not the session's copy, so it proves that a change was saved.
  // "<missing>" keeps a value that does not exist apart from one that is empty.
  std::string Registry(const std::string& key, const std::string& value) {
    return RegistryFile::Load(tmp / "system.reg").readString(key, value).value_or("<missing>");
  }

  // Declared first and so destroyed last, after the session and the paths that refer to files in
  // it.
  TempDir tmp;
  Session session;
  RecordingFeedback fb;
  fs::path exe, game, theater;

 private:
  std::string oldPath_;
};

// The expected record has three lines: the working folder, the theater folder in its Windows form
// and the switch. The sleep keeps the program alive for a moment, so the call meets a process that
// is still running.
TEST_F(ExternalTools, TheTerrainBuilderRunsInTheToolFolderWithTheTheaterAndAuto) {
  StandIn("sptinstall.exe", "sleep 0.3");
  RunSptInstall(session, fb);
  EXPECT_EQ(Args("sptinstall.exe"), (exe / "bin").string() + "\nC:\\F4\\balkans\\terrdata\n-AUTO\n");
  EXPECT_EQ(fb.statuses(), std::vector<std::string>{"Building terrain (takes about 10 mins)..."});
  EXPECT_EQ(fb.overallSteps(), 1);
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_FALSE(session.terminateRequested);
}

// A builder that cannot be started requests termination, unlike one that starts and then fails, as
// the next test shows. In both cases the overall progress still moves by one step and the failure
// is kept in failedSteps for the closing report.
TEST_F(ExternalTools, AMissingTerrainBuilderIsFatalButTheRunGoesOn) {
  RunSptInstall(session, fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"Error creating SPTinstall process!"});
  EXPECT_EQ(fb.messages(), std::vector<std::string>{"FATAL ERROR: SPTinstall process could not be created! Please reinstall."});
  EXPECT_TRUE(session.terminateRequested);
  EXPECT_EQ(session.failedSteps, std::vector<std::string>{"-sptinstall (sptinstall.exe could not be started: " +
                                                          (exe / "bin" / "sptinstall.exe").string() + " does not exist)"});
  EXPECT_EQ(fb.overallSteps(), 1);
}

TEST_F(ExternalTools, ATerrainBuilderThatFailsIsReportedWithItsExitStatus) {
  StandIn("sptinstall.exe", "exit 7");
  RunSptInstall(session, fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"sptinstall.exe ended with exit status 7"});
  EXPECT_EQ(fb.messages(), std::vector<std::string>{
                               "ERROR: sptinstall.exe ended with exit status 7; the theater it builds may be incomplete."});
  EXPECT_EQ(session.failedSteps, std::vector<std::string>{"-sptinstall (sptinstall.exe ended with exit status 7)"});
  EXPECT_FALSE(session.terminateRequested);
  EXPECT_EQ(fb.overallSteps(), 1);
}

TEST_F(ExternalTools, TheSeasonSwitcherSeesTheTheaterInTheRegistryAndIsWatched) {
  WriteBytes(theater / "texture" / "texture" / "old.dds", {1});
  WriteBytes(theater / "texture" / "fartiles.dds", {1});
  WriteBytes(theater / "texture" / "fartilesN.dds", {1});
  // Copies the registry as it is during its run, makes five textures and
  // runs long enough for one tick of the watch.
  StandIn("SeasonSwitcher2.exe", "cp \"" + (tmp / "system.reg").string() + "\" during.reg\n"
                                 "mkdir -p \"" + (theater / "texture" / "texture").string() + "\"\n"
                                 "for i in 1 2 3 4 5; do : > \"" + (theater / "texture" / "texture").string() + "/t$i.dds\"; done\n"
                                 "sleep 3.4\n"
                                 "for f in texture/old.dds fartiles.dds fartilesN.dds; do : > \"" +
                                 (theater / "texture").string() + "/$f\"; done\n");
  // Kept as text, so the later comparison demands that the restored registry file is the same to
  // the last byte.
  const std::string before = ReadText(tmp / "system.reg");
  CompressTextures(session, fb);

  EXPECT_EQ(Args("SeasonSwitcher2.exe"), (exe / "bin").string() + "\n-0\n");
  // The copy made by the script shows the values in force while it ran: misctexDir and theaterDir
  // lead to the Balkans theater, while objectDir keeps its Korea-side value.
  const RegistryFile during = RegistryFile::Load(exe / "bin" / "during.reg");
  EXPECT_EQ(during.readString(kGameKey, "misctexDir"), "C:\\F4\\balkans\\terrdata\\misctex");
  EXPECT_EQ(during.readString(kGameKey, "theaterDir"), "C:\\F4\\balkans\\terrdata");
  EXPECT_EQ(during.readString(kGameKey, "objectDir"), "C:\\F4\\terrdata\\objects");
  EXPECT_EQ(ReadText(tmp / "system.reg"), before);
  // The old files are gone for good: the switcher's own stand in their place.
  for (const char* name : {"texture/old.dds", "fartiles.dds", "fartilesN.dds"})
    EXPECT_EQ(ReadText(theater / "texture" / name), "") << name;
  EXPECT_FALSE(fs::exists(theater / "texture" / "tessaret-set-aside"));
  EXPECT_EQ(fb.statuses(), (std::vector<std::string>{"Compressing dds textures (takes from 5 to 60 mins)...",
                                                     "Compressing textures [5]..."}));
}

// Both the wait for the Wine server and the reload of the registry matter here. The session's copy
// was loaded before the Wine value was added to the file, so writing that old copy back whole
// would lose the value.
TEST_F(ExternalTools, UnderWineTheRegistryIsChangedOnlyAfterTheWineServerHasEnded) {
  // A stand-in Wine that runs the program with sh, and a wineserver that
  // notes its calls.
  const fs::path bin = tmp / "fake-wine";
  // Takes the program as its first argument and hands the rest on unchanged. exec replaces the
  // shell, so the exit status the installer sees is the program's own.
  WriteText(bin / "wine", "#!/bin/sh\nprog=\"$1\"; shift\nexec /bin/sh \"$prog\" \"$@\"\n");
  WriteText(bin / "wineserver", "#!/bin/sh\necho \"$WINEPREFIX $*\" >> \"" + (tmp / "wineserver.log").string() + "\"\n");
  for (const char* f : {"wine", "wineserver"}) fs::permissions(bin / f, fs::perms::owner_all);
  // Replaces the empty folder of SetUp, so that wine and wineserver are now found; TearDown
  // restores PATH as usual.
  setenv("PATH", bin.c_str(), 1);
  session.settings.winePrefix = (tmp / "prefix").string();
  StandIn("SeasonSwitcher2.exe", "echo \"$WINEPREFIX\" > prefix.txt");
  // What Wine wrote back while we waited must survive the restore.
  RegistryFile wine = RegistryFile::Load(tmp / "system.reg");
  wine.writeString("Software\\Wine", "Version", "win10");
  wine.save();

  CompressTextures(session, fb);
  const std::string prefix = (tmp / "prefix").string();
  // wineserver -w returns when the server of that prefix has ended. Two calls are expected, as
  // many as the run has registry changes: setting the theater's values and writing the old ones
  // back.
  EXPECT_EQ(ReadText(tmp / "wineserver.log"), prefix + " -w\n" + prefix + " -w\n");
  EXPECT_EQ(ReadText(exe / "bin" / "prefix.txt"), prefix + "\n");
  EXPECT_EQ(Registry("Software\\Wine", "Version"), "win10");
  EXPECT_EQ(Registry(kGameKey, "theaterDir"), "C:\\F4\\terrdata\\korea");
}

// With no values to remember, the write-back leaves them present but empty. Registry() would
// answer "<missing>" if they were absent, so the comparison with "" tells the two apart. The
// write-back is expected even though the program could not be started.
TEST_F(ExternalTools, AMissingSeasonSwitcherIsReportedAndEmptyValuesAreWrittenBack) {
  RegistryFile empty = RegistryFile::Empty(tmp / "system.reg", RegistryFile::Format::WineSystemReg);
  empty.save();
  // Replaces the registry of SetUp, whose copy in memory still holds the Korea values.
  session.registry = std::make_shared<RegistryFile>(RegistryFile::Load(tmp / "system.reg"));
  CompressTextures(session, fb);
  EXPECT_EQ(fb.messages(), std::vector<std::string>{"Error creating SeasonSwitcher2.exe process!"});
  for (const char* value : {"misctexDir", "objectDir", "theaterDir"}) EXPECT_EQ(Registry(kGameKey, value), "") << value;
}

// The compressed textures and far tiles of the theater, as the switcher
// replaces them, with the bytes they hold.
std::map<fs::path, std::string> Textures(const fs::path& textureDir) {
  // Keys are relative to the texture folder, so the expected maps can be written without the
  // temporary path. The walk is recursive, so a file left in the set-aside folder would turn up as
  // an extra key.
  std::map<fs::path, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(textureDir))
    if (e.is_regular_file()) files[fs::relative(e.path(), textureDir)] = ReadText(e.path());
  return files;
}

// The old files may go only if the program started, ended with status 0 and wrote every name it
// replaces. Each case but the last breaks one of these conditions and expects the old bytes back
// together with an entry in failedSteps.
TEST_F(ExternalTools, TheTexturesTheSwitcherReplacesAreKeptUntilItHasRunWell) {
  const fs::path textures = theater / "texture";
  // Five files, of which four count as replaced; .hidden must stay untouched in every case. Each
  // text is different, so a file put back under the wrong name would be noticed.
  auto writeOld = [&] {
    WriteText(textures / "texture" / "old1.dds", "old 1");
    WriteText(textures / "texture" / "old2.dds", "old 2");
    WriteText(textures / "texture" / ".hidden", "not listed, stays");
    WriteText(textures / "fartiles.dds", "far");
    WriteText(textures / "fartilesN.dds", "far night");
  };
  // A switcher that writes one old name and a new one, and one that writes
  // every name it replaces.
  const std::string writesNew = "mkdir -p \"" + (textures / "texture").string() + "\"\n: > \"" +
                                (textures / "texture").string() + "/old1.dds\"\n: > \"" +
                                (textures / "texture").string() + "/new.dds\"\n";
  const std::string writesAll = writesNew + "for f in texture/old2.dds fartiles.dds fartilesN.dds; do : > \"" +
                                textures.string() + "/$f\"; done\n";
  // The number in the message is that of the old names still absent, followed by the first of
  // them. A program that writes nothing leaves 4, starting with old1.dds; one that writes only
  // old1.dds leaves 3, starting with old2.dds.
  const std::string notWritten = "-texcompress (SeasonSwitcher2.exe ended with exit status 0 but did not write ";
  struct Case {
    const char* name;
    std::string body;  // empty: no program
    bool putBack;      // the old files are there afterwards
    std::vector<std::string> failed;
  } cases[] = {
      {"cannot start", "", true,
       {"-texcompress (SeasonSwitcher2.exe could not be started: " + (exe / "bin" / "SeasonSwitcher2.exe").string() +
        " does not exist)"}},
      {"fails", writesNew + "exit 3", true, {"-texcompress (SeasonSwitcher2.exe ended with exit status 3)"}},
      {"ends well but writes nothing", "exit 0", true,
       {notWritten + "4 of the texture files it replaces (" + (textures / "texture" / "old1.dds").string() +
        " and others))"}},
      {"ends well but writes only some", writesNew, true,
       {notWritten + "3 of the texture files it replaces (" + (textures / "texture" / "old2.dds").string() +
        " and others))"}},
      {"runs well", writesAll, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The session and the folders are shared by all cases. Textures, script and failedSteps are
    // therefore reset, or new.dds and the failures of one case would show up in the next.
    fs::remove_all(textures);
    writeOld();
    const auto before = Textures(textures);
    fs::remove(exe / "bin" / "SeasonSwitcher2.exe");
    if (!c.body.empty()) StandIn("SeasonSwitcher2.exe", c.body);
    session.failedSteps.clear();
    RecordingFeedback f;
    CompressTextures(session, f);
    EXPECT_EQ(session.failedSteps, c.failed);
    EXPECT_FALSE(fs::exists(textures / "tessaret-set-aside"));
    const auto after = Textures(textures);
    if (c.putBack) {
      // What the program wrote under an old name is replaced; its new files stay.
      auto expected = before;
      // The scripts create empty files. After a failure new.dds therefore remains with no bytes,
      // while old1.dds, which the script had also emptied, must read "old 1" again.
      if (c.body.find("new.dds") != std::string::npos) expected[fs::path("texture") / "new.dds"] = "";
      EXPECT_EQ(after, expected);
    } else {
      // After a good run the empty files written by the script stand under all the replaced names,
      // and only .hidden keeps its old text.
      EXPECT_EQ(after, (std::map<fs::path, std::string>{{fs::path("texture") / ".hidden", "not listed, stays"},
                                                        {fs::path("texture") / "old1.dds", ""},
                                                        {fs::path("texture") / "old2.dds", ""},
                                                        {fs::path("texture") / "new.dds", ""},
                                                        {"fartiles.dds", ""},
                                                        {"fartilesN.dds", ""}}));
    }
  }
}

// The set-aside folder mirrors the layout of the texture folder, so each file goes back to the
// same relative path and replaces a half-written one. As this run's program cannot start either,
// the files must survive being set aside and put back a second time.
TEST_F(ExternalTools, TexturesSetAsideByAnInterruptedRunArePutBackFirst) {
  const fs::path textures = theater / "texture";
  WriteText(textures / "tessaret-set-aside" / "texture" / "old.dds", "old");
  WriteText(textures / "tessaret-set-aside" / "fartiles.dds", "far");
  WriteText(textures / "texture" / "old.dds", "half written by the switcher that was killed");
  // This run's switcher cannot start: the files of the earlier run are back.
  CompressTextures(session, fb);
  EXPECT_EQ(Textures(textures), (std::map<fs::path, std::string>{{fs::path("texture") / "old.dds", "old"},
                                                                 {"fartiles.dds", "far"}}));
  // The first log line, so the recovery comes before the failure to start the program is reported.
  EXPECT_EQ(fb.logLines().front(), "Putting back 2 texture files that an interrupted run had set aside in " +
                                       (textures / "tessaret-set-aside").string());
}

TEST_F(ExternalTools, TheWatchFollowsTexturesThenFarTilesThenNightFarTiles) {
  const fs::path textures = theater / "texture" / "texture", far = theater / "texture" / "fartiles";
  // One watch serves all steps, because the phase and what the last tick saw carry over; the order
  // of the table matters.
  TextureWatch watch;
  struct Step {
    std::vector<std::string> farTiles;  // empty and no folder: textures phase
    bool farFolder;
    std::string status;                 // "" = no status this tick
    uint8_t phase;
  };
  WriteBytes(textures / "a.dds", {});
  WriteBytes(textures / "b.dds", {});
  WriteBytes(textures / "c.txt", {});
  // The first tick counts a.dds and b.dds but not c.txt, hence 2. The far-tile folder alone moves
  // the phase to 1, and a single file in it gives its number as the status. Two files at once give
  // no status. When 117 follows 120, the numbers have started over and the phase becomes 2, where
  // it stays for 130.
  const Step steps[] = {
      {{}, false, "Compressing textures [2]...", 0},
      {{}, true, "", 1},  // far-tile folder still empty
      {{"3.dds"}, true, "Compressing fartiles [3]...", 1},
      {{"120.dds"}, true, "Compressing fartiles [120]...", 1},
      {{"120.dds", "121.dds"}, true, "", 1},
      {{"117.dds"}, true, "Compressing night fartiles [117]...", 2},
      {{"130.dds"}, true, "Compressing night fartiles [130]...", 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.status);
    // Removes the files of the previous step, so each tick sees exactly the far tiles of its own
    // row, or no folder at all.
    fs::remove_all(far);
    if (s.farFolder) fs::create_directories(far);
    for (const auto& f : s.farTiles) WriteBytes(far / f, {});
    // A fresh recorder per tick, so an empty list means that this tick reported nothing.
    RecordingFeedback tick;
    ddsTimerTimer(session.paths, watch, tick);
    EXPECT_EQ(tick.statuses(), s.status.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.status});
    EXPECT_EQ(watch.phase, s.phase);
  }
  fs::remove_all(far);
  // A far-tile name that is not a number is an error for the watch, not a file to skip.
  WriteBytes(far / "x12.dds", {});
  EXPECT_THROW(ddsTimerTimer(session.paths, watch, fb), ConversionError);
}

// The list may lie in either of two places. First only the second exists and gets the line; then
// both exist and already have it; last there is neither, which is reported by a message.
TEST_F(ExternalTools, BalkansIsAddedToTheTheaterListOnce) {
  const fs::path first = game / "theater.lst", second = game / "terrdata" / "theaterdefinition" / "theater.lst";
  WriteText(second, "Korea/Korea.tdf\r\n");
  AddBalkansToTheaterList(session.paths, fb);
  EXPECT_EQ(ReadText(second), "Korea/Korea.tdf\r\nBalkans/Balkans.tdf\r\n");

  // Spaces around the entry must not hide it, and the file has to stay as it is, with its spacing
  // and bare line feeds.
  WriteText(first, "Korea/Korea.tdf\n  Balkans/Balkans.tdf \n");
  AddBalkansToTheaterList(session.paths, fb);
  EXPECT_EQ(ReadText(first), "Korea/Korea.tdf\n  Balkans/Balkans.tdf \n");
  EXPECT_TRUE(fb.messages().empty());

  fs::remove(first);
  fs::remove(second);
  AddBalkansToTheaterList(session.paths, fb);
  EXPECT_EQ(fb.messages(), std::vector<std::string>{
                               "Could not add \"Balkans/Balkans.tdf\" to theater.lst because the file was not found!"});
}

// The HiTiles installations: a pack folder, the theater's archive, the
// installer's Balkans tiles, HiTiles theater files and corrected tiles.
class HiTiles : public ExternalTools {
 protected:
  void SetUp() override {
    // Must come first: the paths used below are set by the base fixture.
    ExternalTools::SetUp();
    pack = tmp / "drive_c" / "HiTiles";
    WriteText(game / "theater.lst", "Korea/Korea.tdf\r\n");
    MakeZip(pack / "HiTiles.zip", {"base1.dds", "base2.dds"});
    MakeZip(theater / "texture" / "texture.zip", {"old.dds"});
    WriteText(exe / "tiles_balkansupdate" / "balkan1.dds", "b1");
    for (const char* f : {"texture.bin", "THEATER.L2", "THEATER.O2"}) WriteText(exe / "terrain" / "hitiles" / f, std::string("hitiles ") + f);
    // Recognizable old text, by which tests tell whether the pack's theater files were installed
    // over it.
    WriteText(theater / "terrain" / "THEATER.L2", "old L2");
    // H2 is created before H1 on purpose of the order check: the messages must name H1 first,
    // whatever the order of creation.
    WriteText(exe / "fixed_dds_tiles" / "H2.dds", "fixed 2");
    WriteText(exe / "fixed_dds_tiles" / "H1.dds", "fixed 1");
    WriteText(exe / "fixed_dds_tiles" / "notes.txt", "not a tile");
  }
  // Every entry holds its own name as content. The source folder lasts only until the function
  // returns, so the archive has to be complete by then.
  void MakeZip(const fs::path& archive, const std::vector<std::string>& entries) {
    TempDir src;
    for (const auto& e : entries) WriteText(src / e, e);
    fs::create_directories(archive.parent_path());
    AddFolderToArchive(src.path(), archive);
  }
  // The Korea theater's archive, the three scrambled files of the pack and
  // the pack in the registry, for the Korea installation with the Balkans
  // update. Returns the Korea texture folder.
  fs::path PrepareKorea() {
    const fs::path korea = game / "terrdata" / "korea" / "texture";
    MakeZip(korea / "texture.zip", {"korea-old.dds"});
    for (const char* f : {"fartiles.pal", "TEXTURE.BIN", "THEATERH.L2"}) {
      WriteText(exe / "terrain" / f, std::string("plain ") + f);
      // Scrambles the text just written; the Korea test expects the same "plain ..." text after
      // the installation has decoded it.
      EncodeFileTo(exe / "terrain" / f, fb);
    }
    RegisterPack();
    // Makes the Korea installation go on to build the Balkans archive too.
    session.options.BalkansUpdate = true;
    return korea;
  }
  void RegisterPack() {
    session.registry->writeString("SOFTWARE\\HiTiles", "Install_Dir", kPack);
    session.registry->save();
  }
  // H1.dds exists only among the corrected tiles, so its presence shows that they were copied,
  // which happens when the pack is not installed.
  bool CorrectedTilesCopied() { return fs::exists(theater / "texture" / "texture" / "H1.dds"); }

  static constexpr const char* kPack = "C:\\HiTiles";
  fs::path pack;
};

// No answer is queued, and the recorder then declines the question about the pack. The corrected
// tiles are copied and the theater list gets its line all the same.
TEST_F(HiTiles, DecliningThePackCopiesTheCorrectedTilesInListingOrder) {
  InstallBalkansHiTiles(session, fb);
  EXPECT_EQ(fb.messages(), (std::vector<std::string>{"Installing H1.dds", "Installing H2.dds"}));
  EXPECT_EQ(ReadText(theater / "texture" / "texture" / "H2.dds"), "fixed 2");
  EXPECT_FALSE(fs::exists(theater / "texture" / "texture" / "notes.txt"));
  EXPECT_EQ(ReadText(theater / "terrain" / "THEATER.L2"), "old L2");
  EXPECT_EQ(ReadText(game / "theater.lst"), "Korea/Korea.tdf\r\nBalkans/Balkans.tdf\r\n");
}

TEST_F(HiTiles, TheRegisteredPackIsInstalledWithTheBalkansTiles) {
  RegisterPack();
  // Read before the installation, which moves this archive to orig-texture.zip and puts the new
  // one in its place.
  const auto oldArchive = ReadBytes(theater / "texture" / "texture.zip");
  fb.answerWith(Answer::Yes);
  InstallBalkansHiTiles(session, fb);
  EXPECT_EQ(ZipEntries(pack / "HiTilesBalkans.zip"), (std::vector<std::string>{"balkan1.dds", "base1.dds", "base2.dds"}));
  EXPECT_EQ(ReadBytes(theater / "texture" / "texture.zip"), ReadBytes(pack / "HiTilesBalkans.zip"));
  EXPECT_EQ(ReadBytes(theater / "texture" / "orig-texture.zip"), oldArchive);
  EXPECT_EQ(ReadText(theater / "texture" / "texture.bin"), "hitiles texture.bin");
  EXPECT_EQ(ReadText(theater / "terrain" / "THEATER.L2"), "hitiles THEATER.L2");
  EXPECT_EQ(ReadText(theater / "terrain" / "THEATER.O2"), "hitiles THEATER.O2");
  EXPECT_EQ(Registry("SOFTWARE\\HiTiles", "Install_Dir"), kPack);
  EXPECT_FALSE(CorrectedTilesCopied());
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"HiTiles (pay) dir: C:\\HiTiles"});
  EXPECT_EQ(fb.statuses(), (std::vector<std::string>{"Installing HiTiles...", "Creating Balkans HiTiles..."}));
}

// Both ways of choosing must register the folder: the host path drive_c/HiTiles, or the archive in
// it, becomes C:\HiTiles in the registry.
TEST_F(HiTiles, AnUnregisteredPackIsChosenOrSkipped) {
  // OK, then the folder (the terminal's --hitiles-dir) or the file in it (a
  // window's open dialog): installed and registered in its Windows form.
  for (const fs::path& chosen : {pack, pack / "HiTiles.zip"}) {
    SCOPED_TRACE(chosen);
    session.registry->writeString("SOFTWARE\\HiTiles", "Install_Dir", "");
    RecordingFeedback f;
    f.answerWith(Answer::Yes);
    f.answerWith(Answer::Ok);
    f.chooseWith(chosen.string());
    InstallBalkansHiTiles(session, f);
    EXPECT_EQ(Registry("SOFTWARE\\HiTiles", "Install_Dir"), kPack);
    EXPECT_FALSE(CorrectedTilesCopied());
  }

  struct Case {
    std::vector<Answer> answers;
    std::vector<std::string> messages;
  } cases[] = {
      {{Answer::Yes, Answer::Cancel}, {"Installing H1.dds", "Installing H2.dds"}},
      {{Answer::Yes, Answer::Ok}, {"HiTiles will not be installed.", "Installing H1.dds", "Installing H2.dds"}},
  };
  for (const Case& c : cases) {
    // A registered folder that no longer exists is handled like no registration, so the user is
    // asked again. Cancel ends this silently, while OK without a chosen path gives a message
    // first; either way the corrected tiles follow.
    session.registry->writeString("SOFTWARE\\HiTiles", "Install_Dir", (tmp / "gone").string());
    RecordingFeedback f;
    for (Answer a : c.answers) f.answerWith(a);
    InstallBalkansHiTiles(session, f);
    EXPECT_EQ(f.messages(), c.messages);
  }
}

// Both halves need a failed preparation to leave the theater's own archive alone. In the second,
// the copy of HiTiles.zip fails, and no HiTilesBalkans.zip may remain, since a later run could
// take it for a finished one.
TEST_F(HiTiles, WithoutBalkansTilesOrPackArchiveNothingOfThePackIsInstalled) {
  RegisterPack();
  fs::remove_all(exe / "tiles_balkansupdate");
  fb.answerWith(Answer::Yes);
  InstallBalkansHiTiles(session, fb);
  EXPECT_EQ(fb.messages().front(), "ERROR: Neither HiTilesBalkans.zip nor " + session.paths.ExeDir +
                                       "tiles_balkansupdate was found! HiTiles will not be installed");
  EXPECT_EQ(ReadText(theater / "terrain" / "THEATER.L2"), "old L2");
  EXPECT_EQ(ZipEntries(theater / "texture" / "texture.zip"), std::vector<std::string>{"old.dds"});
  EXPECT_TRUE(CorrectedTilesCopied());

  // The Balkans tiles without HiTiles.zip: no archive of Balkans tiles alone.
  WriteText(exe / "tiles_balkansupdate" / "balkan1.dds", "b1");
  fs::remove(pack / "HiTiles.zip");
  RecordingFeedback f;
  f.answerWith(Answer::Yes);
  InstallBalkansHiTiles(session, f);
  EXPECT_EQ(f.messages().front(), "ERROR: " + (pack / "HiTiles.zip").string() + " could not be copied!");
  EXPECT_FALSE(fs::exists(pack / "HiTilesBalkans.zip"));
  EXPECT_EQ(ZipEntries(theater / "texture" / "texture.zip"), std::vector<std::string>{"old.dds"});
}

TEST_F(HiTiles, TheBalkansUpdateRunsTheToolsOfItsSwitches) {
  session.options.SptInstall = session.options.TexCompress = true;
  // An empty body leaves a script that only records its start and ends with status 0. Both tools
  // must run although the pack itself is declined.
  StandIn("sptinstall.exe", "");
  StandIn("SeasonSwitcher2.exe", "");
  InstallBalkansHiTiles(session, fb);
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"SPTinstall2", "TexCompress2"}));
  EXPECT_TRUE(fs::exists(exe / "bin" / "sptinstall.exe.args"));
  EXPECT_TRUE(fs::exists(exe / "bin" / "SeasonSwitcher2.exe.args"));
  EXPECT_EQ(fb.overallSteps(), 3);
}

TEST_F(HiTiles, TheKoreaInstallationDecodesItsFilesAndInjectsTheBaseTiles) {
  const fs::path korea = PrepareKorea();
  WriteText(exe / "tiles_base1" / "kbase.dds", "k");
  RecordingFeedback f;
  f.answerWith(Answer::Yes);
  InstallHiTiles(session, f);
  // kbase.dds is in the kept archive as well, so the base tiles were added to Korea's own archive
  // before it was set aside as orig-texture.zip.
  EXPECT_EQ(ZipEntries(korea / "orig-texture.zip"), (std::vector<std::string>{"kbase.dds", "korea-old.dds"}));
  EXPECT_EQ(ZipEntries(korea / "texture.zip"), (std::vector<std::string>{"base1.dds", "base2.dds", "kbase.dds"}));
  EXPECT_EQ(ReadText(korea / "fartiles.pal"), "plain fartiles.pal");
  EXPECT_EQ(ReadText(korea / "TEXTURE.BIN"), "plain TEXTURE.BIN");
  // The decoded THEATERH.L2 ends up under the name THEATER.L2, and in the Balkans theater, not in
  // the Korea folder.
  EXPECT_EQ(ReadText(theater / "terrain" / "THEATER.L2"), "plain THEATERH.L2");
  EXPECT_EQ(ZipEntries(pack / "HiTilesBalkans.zip"),
            (std::vector<std::string>{"balkan1.dds", "base1.dds", "base2.dds", "kbase.dds"}));
  EXPECT_EQ(f.statuses(), (std::vector<std::string>{"Injecting new base tiles...", "Installing HiTiles (payware)...",
                                                    "Injecting new Korea base tiles...", "Creating Balkans HiTiles..."}));
  EXPECT_TRUE(f.messages().empty());

  // Without a queued answer the installation is declined, and not even a status may appear.
  RecordingFeedback declined;
  InstallHiTiles(session, declined);
  EXPECT_EQ(declined.statuses(), std::vector<std::string>{});
}

TEST_F(HiTiles, WithoutTheBaseTilesTheKoreaInstallationSaysSoAndGoesOn) {
  PrepareKorea();
  RecordingFeedback f;
  f.answerWith(Answer::Yes);
  InstallHiTiles(session, f);
  // The same message comes twice because base tiles are added at two points: to Korea's own
  // archive and to the one from the pack. Neither failure stops the installation, and the Balkans
  // archive is still built, only without kbase.dds.
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"ERROR: tiles_base1 folder or texture.zip was not found!",
                                                    "ERROR: tiles_base1 folder or texture.zip was not found!"}));
  EXPECT_EQ(f.logLines().back(),
            (exe / "tiles_base1").string() + " was not found; no base tiles were added to HiTilesBalkans.zip");
  EXPECT_EQ(ZipEntries(pack / "HiTilesBalkans.zip"), (std::vector<std::string>{"balkan1.dds", "base1.dds", "base2.dds"}));
  EXPECT_EQ(Registry("SOFTWARE\\HiTiles", "Install_Dir"), kPack);
}

TEST_F(ExternalTools, RunProcessAndWaitWaitsForTheEndOrReportsTheFailure) {
  // The file "done" appears only after the sleep, so finding it right after the call proves that
  // the call waited for the end.
  StandIn("interpolate.exe", "sleep 0.2; : > done");
  EXPECT_TRUE(RunProcessAndWait(session, session.paths.ExeDir + "bin\\interpolate.exe", {"a b", "c"},
                                session.paths.ExeDir + "bin", fb));
  EXPECT_TRUE(fs::exists(exe / "bin" / "done"));
  // "a b" must arrive as one argument, on a line of its own, and not be split at the space.
  EXPECT_EQ(Args("interpolate.exe"), (exe / "bin").string() + "\na b\nc\n");

  EXPECT_FALSE(RunProcessAndWait(session, "missing.exe", {}, "", fb));
  EXPECT_EQ(fb.messages(), std::vector<std::string>{"Error creating process! (; ;missing.exe; ;)"});
}

}  // namespace
}  // namespace tessaret
