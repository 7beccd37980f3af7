// build-theater as a whole process on the shared Korean tiles and
// shorelines: installed on a demo installation and checked, a second run
// that does nothing, a changed tile, a run killed midway; and the tile
// steps spread through GNU parallel over ssh to a server started here.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <thread>

#include "core/null_feedback.h"
#include "demo/demo_installation.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// TESSARET_REAL_DATA names the folder of the shared data; without it the fixed default path is
// used. Nothing is checked here, so callers test for existence first and skip when a file is
// missing.
fs::path RealData(const std::string& name) {
  const char* env = std::getenv("TESSARET_REAL_DATA");
  return fs::path(env ? env : "/work/shared/data") / name;
}

// Covers the files that LayTiles and Recipe rely on. A test that needs more, such as the world
// shorelines, has to check for that itself.
bool HaveRealData() {
  return fs::exists(RealData("N34E126.hgt")) && fs::exists(RealData("N37E126.hgt")) &&
         fs::exists(RealData("gshhs_korea.b"));
}

// The two real tiles in two layouts: one in a sub-folder, one linked.
void LayTiles(const fs::path& dir) {
  // The northern tile is a copy because a test overwrites it in place; writing through a link
  // would change the shared data. The linked tile must therefore stay unedited. Its lower-case
  // name is kept in the names of the repaired tiles.
  fs::create_directories(dir / "N37");
  fs::copy_file(RealData("N37E126.hgt"), dir / "N37" / "N37E126.hgt");
  fs::create_symlink(RealData("N34E126.hgt"), dir / "n34e126.hgt");
}

// Tests alter this text by searching for "center-lon=127", "center-lat=36", "shorelines=" and
// "\n[build]", so a change to those keys, their values or the order of the sections has to be
// carried over to them.
std::string Recipe(const fs::path& tiles, const fs::path& installer, const fs::path& work,
                   const std::string& sshlogin = "") {
  return "[theater]\ncenter-lon=127\ncenter-lat=36\nsize=4096\n[sources]\ntiles=" + tiles.string() +
         "\nshorelines=" + RealData("gshhs_korea.b").string() + "\n[build]\nwork=" + work.string() +
         "\nresampling=nearest\njobs=2\nsshlogin=" + sshlogin + "\n[output]\ninstaller=" + installer.string() + "\n";
}

// Runs the workbench to its end and returns its exit status and output without judging them. An
// extra argument such as --status is appended only when it is given.
ProgramResult Build(const fs::path& recipe, const std::string& extra = "") {
  std::vector<std::string> args{BuiltProgram("tessaret-workbench").string(), "build-theater",
                                "--recipe=" + recipe.string()};
  if (!extra.empty()) args.push_back(extra);
  return RunProgram(args);
}

// The results of one build held as bytes, so that the defaulted comparison of two runs is exact to
// the byte. A build without theater.tif leaves geotiff empty, and two runs then match only if both
// lack it.
struct Outputs {
  std::vector<uint8_t> terrain, theater250, preview, geotiff;
  bool operator==(const Outputs&) const = default;
};
Outputs Read(const fs::path& installer, const fs::path& work) {
  Outputs o{ReadBytes(installer / "terrain" / "terrain.dat"), ReadBytes(installer / "theater" / "theater.250"),
            ReadBytes(work / "theater.png"), {}};
  if (fs::exists(work / "theater.tif")) o.geotiff = ReadBytes(work / "theater.tif");
  return o;
}

// Starts the build and kills it once it has reached the theater step.
void BuildKilledInTheTheaterStep(const fs::path& recipe, const fs::path& work) {
  // posix_spawn takes an array of char* closed by a null pointer. The pointers refer into program
  // and arg, so both strings have to be named locals that live until the spawn.
  const std::string program = BuiltProgram("tessaret-workbench").string(), arg = "--recipe=" + recipe.string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--quiet"),
                          const_cast<char*>("build-theater"), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  // Polls every 2 ms, so the kill lands soon after the folder "projected" is seen. The deadline of
  // 60 s keeps a build that never gets there from hanging the test; the kill follows in either
  // case.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(work / "projected") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that has already ended stays a zombie until waitpid, so the kill cannot hit another
  // process, and the status then shows a normal exit instead of a signal. That case fails here, as
  // nothing would have been interrupted.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before it could be killed";
}

TEST(BuildTheater, FromRealTilesInstalledThenResumedAndRedoneExactly) {
  if (!HaveRealData()) GTEST_SKIP() << "the shared real data (Korean tiles and shorelines) is not there";
  TempDir tmp;
  NullFeedback fb;
  const DemoInstallation demo = MakeDemoInstallation({tmp / "demo", 1, 4096}, fb);
  LayTiles(tmp / "tiles");
  const fs::path recipe = tmp / "korea.ini", work = tmp / "work";
  WriteText(recipe, Recipe(tmp / "tiles", demo.exeDir, work));

  ProgramResult r = Build(recipe);
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  // The square spans latitudes 31 to 40 and longitudes 120 to 133, so 10 x 14 = 140 tiles; the two
  // laid tiles leave 138 missing. The missing ones are filled with 0 and do not fail the build.
  EXPECT_NE(r.out.find("tiles: the theater's square covers N31E120 .. N40E133, 140 tiles: 2 found, 138 missing"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("138 of 140 tiles were missing and filled with 0."), std::string::npos);
  EXPECT_NE(r.out.find("time per step: tiles"), std::string::npos);
  const Outputs first = Read(demo.exeDir, work);
  // An 8-byte header and two bytes for each of 4096 x 4096 posts, 33554440 bytes in all.
  ASSERT_EQ(first.terrain.size(), 8 + 2u * 4096 * 4096);

  // The installer takes it, and the check finds the theater sound.
  const ProgramResult apply = RunProgram({BuiltProgram("tessaret").string(), "-texfix", "-flatwater", "--check",
                                          "--no-wait", "--quiet", "--wine-prefix=" + demo.prefix.string(),
                                          "--exe-dir=" + demo.exeDir.string()});
  EXPECT_EQ(apply.exitStatus, 0) << apply.out << apply.err;

  // Nothing changed: no work, not a byte written.
  const auto stamp = fs::last_write_time(demo.exeDir / "terrain" / "terrain.dat");
  // Equal bytes alone would also result from writing the same content again; the unchanged time
  // stamp shows that the file was left alone.
  r = Build(recipe);
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("nothing to do: every result is current"), std::string::npos) << r.out;
  EXPECT_EQ(Read(demo.exeDir, work), first);
  EXPECT_EQ(fs::last_write_time(demo.exeDir / "terrain" / "terrain.dat"), stamp);
  r = Build(recipe, "--status");
  EXPECT_NE(r.out.find("lakes: done\nmerge: done\nfix: done\ntheater: done\n"), std::string::npos) << r.out;

  // One tile changed: that tile and the steps after it are redone.
  const fs::path changed = tmp / "tiles" / "N37" / "N37E126.hgt";
  const auto original = ReadBytes(changed);
  auto edited = original;
  // A tile row is 1201 posts of two bytes, high byte first. The loop sets the high byte of each
  // post in row 1000, bytes 2402000 to 2404401, and keeps the low byte, so the heights there
  // become 256 to 511 and the file size stays the same.
  for (std::size_t k = 2 * 1201 * 1000; k < 2 * 1201 * 1001; k += 2) edited[k] = 0x01;  // a ridge along one row
  WriteBytes(changed, edited);
  // Asked before the build, --status must only report. If it recorded the tile as seen, the build
  // after it would find nothing to redo and the checks below would fail.
  r = Build(recipe, "--status");
  EXPECT_NE(r.out.find("lakes: to do (1 of 2 tiles; N37E126.hgt: tile changed)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("theater: to do (after the lakes)"), std::string::npos) << r.out;
  r = Build(recipe);
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("lakes: 1 of 2 tiles done again (N37E126.hgt: tile changed)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fix: 1 of 2 tiles repaired again"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("theater: projecting, cutting and writing (tile.N37E126.hgt changed)"), std::string::npos);
  EXPECT_NE(Read(demo.exeDir, work).terrain, first.terrain);

  // The tile back as it was, and a run killed midway: the next run
  // finishes it with the bytes of the first, uninterrupted run.
  WriteBytes(changed, original);
  // The restored tile differs from the edited one used by the last build, which gives this run
  // work to do. Without that change it would find everything current and end before the kill.
  BuildKilledInTheTheaterStep(recipe, work);
  r = Build(recipe);
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("theater: projecting"), std::string::npos) << r.out;
  EXPECT_EQ(Read(demo.exeDir, work), first);
}

TEST(BuildTheater, ARasterAndAVectorFileAreImportedFirst) {
  if (!HaveRealData()) GTEST_SKIP() << "the shared real data (Korean tiles and shorelines) is not there";
  // Asking for the help of the export command shows whether this build has it: a non-zero status
  // means the command is absent, and the test is skipped.
  if (std::system((BuiltProgram("tessaret-workbench").string() + " export-tile-geotiff --help >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "built without GDAL";
  TempDir tmp;
  LayTiles(tmp / "tiles");
  // The raster: the northern tile 5 m higher, as a GeoTIFF.
  auto raised = ReadBytes(RealData("N37E126.hgt"));
  // Each post is put together from its two bytes, raised as a signed number and split again, so a
  // carry reaches the high byte: 00 FE is 254, becomes 259 and is stored as 01 03. The bound k + 1
  // keeps the pair inside the buffer.
  for (std::size_t k = 0; k + 1 < raised.size(); k += 2) {
    const int v = int16_t(raised[k] << 8 | raised[k + 1]) + 5;
    raised[k] = uint8_t(uint16_t(v) >> 8), raised[k + 1] = uint8_t(v);
  }
  WriteBytes(tmp / "raised" / "N37E126.hgt", raised);
  ProgramResult r = RunProgram({BuiltProgram("tessaret-workbench").string(), "--quiet", "export-tile-geotiff",
                                "--tile=" + (tmp / "raised" / "N37E126.hgt").string(),
                                "--file=" + (tmp / "dem.tif").string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  if (r.exitStatus != 0) return;
  WriteText(tmp / "coast.geojson",
            R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"lvl": 1}, )"
            R"("geometry": {"type": "Polygon", "coordinates": [[[126.2, 34.2], [126.9, 34.2], [126.9, 37.9], )"
            R"([126.2, 37.9], [126.2, 34.2]]]}}]})");
  fs::create_directories(tmp / "installer");
  std::string recipe = Recipe(tmp / "tiles", tmp / "installer", tmp / "work");
  // Replaces everything from "shorelines=" up to the line break before [build], so the added
  // level-field and dem lines stay in [sources]. Both positions are found before the text changes.
  recipe.replace(recipe.find("shorelines="), recipe.find("\n[build]") - recipe.find("shorelines="),
                 "shorelines=" + (tmp / "coast.geojson").string() + "\nlevel-field=lvl\ndem=" + (tmp / "dem.tif").string());
  WriteText(tmp / "r.ini", recipe);
  r = Build(tmp / "r.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("dem: importing " + (tmp / "dem.tif").string() + " (not done yet)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("shorelines: importing"), std::string::npos) << r.out;
  // Where the raster and the tile folder both have a tile, the raster wins; the tile it does not
  // cover comes through unchanged, under an upper-case name although it was laid as n34e126.hgt.
  EXPECT_EQ(ReadBytes(tmp / "work" / "dem-tiles" / "N37E126.hgt"), raised);
  EXPECT_EQ(ReadBytes(tmp / "work" / "dem-tiles" / "N34E126.hgt"), ReadBytes(RealData("N34E126.hgt")));
  r = Build(tmp / "r.ini");
  EXPECT_NE(r.out.find("nothing to do: every result is current"), std::string::npos) << r.out;
}

// Two real tiles named as two tiles of the large lake 765 of the world
// shorelines: the southern one holds the lake's lowest shore. Taken away,
// it takes that minimum with it.
TEST(BuildTheater, ATileTakenAwayTakesItsLakeMinimumWithIt) {
  if (!HaveRealData() || !fs::exists(RealData("gshhs_world_c.b")))
    GTEST_SKIP() << "the shared real data (tiles and world shorelines) is not there";
  TempDir tmp;
  for (const char* dir : {"both", "one", "installer"}) fs::create_directories(tmp / dir);
  // An .hgt file holds only heights, and its name gives its place, so renaming is enough to move
  // the Korean tiles to the lake. The folder "one" holds what "both" will hold once the southern
  // tile is removed.
  fs::copy_file(RealData("N37E126.hgt"), tmp / "both" / "S01E032.hgt");
  fs::copy_file(RealData("N34E126.hgt"), tmp / "both" / "S03E032.hgt");
  fs::copy_file(RealData("N37E126.hgt"), tmp / "one" / "S01E032.hgt");
  const auto recipe = [&](const fs::path& tiles, const fs::path& work) {
    std::string r = Recipe(tiles, tmp / "installer", work);
    // The lengths 14 and 13 are those of the searched texts, "center-lon=127" and "center-lat=36",
    // and must change with them.
    r.replace(r.find("center-lon=127"), 14, "center-lon=33");
    r.replace(r.find("center-lat=36"), 13, "center-lat=-2");
    r.replace(r.find(RealData("gshhs_korea.b").string()), RealData("gshhs_korea.b").string().size(),
              RealData("gshhs_world_c.b").string());
    return r;
  };
  const auto lake = [](const fs::path& work) {
    // The 7 skips "[765]" and its line break, so the search finds the end of the entry line. The
    // text returned starts at the beginning of the file, so the comparisons below also require 765
    // to be the first section.
    const std::string ini = ReadText(work / "batch" / "lakeelevations.ini");
    return ini.substr(0, ini.find("\r\n", ini.find("[765]") + 7));
  };
  WriteText(tmp / "r.ini", recipe(tmp / "both", tmp / "work"));
  ProgramResult r = Build(tmp / "r.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(", 1 lakes levelled"), std::string::npos) << r.out;
  EXPECT_EQ(lake(tmp / "work"), "[765]\r\nelevation=3");
  fs::remove(tmp / "both" / "S03E032.hgt");
  r = Build(tmp / "r.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  // The remaining tile's own bytes did not change; it is repaired again because the level of its
  // lake did, from 3 to 28. A build that watched only the tile files would leave the old level in
  // it.
  EXPECT_NE(r.out.find("fix: 1 of 1 tiles repaired again (S01E032.hgt: lake.765 changed)"), std::string::npos) << r.out;
  WriteText(tmp / "fresh.ini", recipe(tmp / "one", tmp / "fresh"));
  r = Build(tmp / "fresh.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(lake(tmp / "work"), "[765]\r\nelevation=28");
  EXPECT_EQ(ReadBytes(tmp / "work" / "batch" / "fixed" / "S01E032.hgt"),
            ReadBytes(tmp / "fresh" / "batch" / "fixed" / "S01E032.hgt"));
}

// An ssh server of this test's own on a loopback port, with a host key and
// a client key made for it; stopped when the test ends.
class LoopbackSsh {
 public:
  explicit LoopbackSsh(const fs::path& dir) : dir_(dir) {
    // The port follows from the process id and lies in 20000 to 39999, so test processes running
    // side by side seldom meet: process 45123 gets port 25123.
    port_ = 20000 + static_cast<int>(::getpid() % 20000);
    for (const char* key : {"host", "client"})
      if (std::system(("ssh-keygen -q -t ed25519 -N '' -f " + (dir / key).string() + " >/dev/null").c_str()) != 0)
        return;
    fs::copy_file(dir / "client.pub", dir / "authorized_keys");
    fs::permissions(dir, fs::perms::owner_all);
    // The server listens on the loopback address only and accepts the client key made above, not
    // passwords. StrictModes is off because sshd would otherwise check the owner and mode of the
    // key file and its folders, and refuse the key if a temporary folder did not suit it.
    WriteText(dir / "sshd_config", "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                                       (dir / "host").string() + "\nAuthorizedKeysFile " +
                                       (dir / "authorized_keys").string() +
                                       "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                                       "StrictModes no\nPermitRootLogin prohibit-password\nPidFile " +
                                       (dir / "sshd.pid").string() + "\n");
    std::error_code ec;
    // An error is ignored here because the folder may exist already or need root to make; the test
    // skips beforehand when neither helps.
    fs::create_directories("/run/sshd", ec);  // the privilege separation folder sshd wants
    const std::string sshd = "/usr/sbin/sshd", config = (dir / "sshd_config").string();
    // With -D sshd stays in the foreground, so pid_ is the server itself and the destructor can
    // signal it and wait for it. With -e it logs to standard error, which the file action below
    // sends to sshd.log.
    std::vector<char*> argv{const_cast<char*>(sshd.c_str()), const_cast<char*>("-D"), const_cast<char*>("-e"),
                            const_cast<char*>("-f"), const_cast<char*>(config.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir / "sshd.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, sshd.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Ready once a command runs through it.
    for (int k = 0; k < 100 && pid_ > 0; ++k) {
      // A started process may not be listening yet, so a whole login is tried up to 100 times with
      // pauses of 100 ms. If none succeeds, ready_ stays false and the test reports the log.
      if (std::system((command() + " true 2>/dev/null").c_str()) == 0) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~LoopbackSsh() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool ready() const { return ready_; }
  std::string log() const { return fs::exists(dir_ / "sshd.log") ? ReadText(dir_ / "sshd.log") : ""; }
  // The ssh command line for GNU parallel's --sshlogin.
  std::string command() const {
    const passwd* pw = ::getpwuid(::getuid());
    // BatchMode makes ssh fail where it would ask a question, which would hang the test. The host
    // key is new on each run, so it is accepted unasked and kept in a known_hosts file of the
    // test's own, leaving the user's file untouched.
    return "ssh -p " + std::to_string(port_) + " -i " + (dir_ / "client").string() +
           " -o StrictHostKeyChecking=no -o UserKnownHostsFile=" + (dir_ / "known_hosts").string() +
           " -o BatchMode=yes " + std::string(pw ? pw->pw_name : "root") + "@127.0.0.1";
  }

 private:
  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(BuildTheater, TileStepsOverSshGiveTheBytesOfALocalRun) {
  if (!HaveRealData()) GTEST_SKIP() << "the shared real data (Korean tiles and shorelines) is not there";
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "sshd is not installed (Debian package openssh-server)";
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  if (::geteuid() != 0 && !fs::exists("/run/sshd"))
    GTEST_SKIP() << "sshd needs the folder /run/sshd, which only root can make";
  TempDir tmp;
  fs::create_directories(tmp / "ssh");
  // Declared after tmp and therefore destroyed before it, so the server has stopped by the time
  // its folder goes.
  const LoopbackSsh ssh(tmp / "ssh");
  ASSERT_TRUE(ssh.ready()) << "the test's sshd did not answer: " << ssh.log();
  LayTiles(tmp / "tiles");
  for (const char* name : {"local", "remote"}) fs::create_directories(tmp / name / "installer");
  WriteText(tmp / "local.ini", Recipe(tmp / "tiles", tmp / "local" / "installer", tmp / "local" / "work"));
  // In GNU parallel's notation the "2/" before the ssh command allows two jobs at a time on that
  // server. The server is this machine, so the paths in the recipe hold at both ends.
  WriteText(tmp / "remote.ini",
            Recipe(tmp / "tiles", tmp / "remote" / "installer", tmp / "remote" / "work", "2/" + ssh.command()));
  ProgramResult r = Build(tmp / "local.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  r = Build(tmp / "remote.ini");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << ssh.log();
  for (const char* tile : {"N37E126.hgt", "n34e126.hgt"}) {
    SCOPED_TRACE(tile);
    EXPECT_TRUE(fs::exists(tmp / "remote" / "work" / "batch" / "fixed" / (std::string(tile) + ".record")));
    EXPECT_EQ(ReadBytes(tmp / "remote" / "work" / "batch" / "fixed" / tile),
              ReadBytes(tmp / "local" / "work" / "batch" / "fixed" / tile));
  }
  EXPECT_EQ(Read(tmp / "remote" / "installer", tmp / "remote" / "work"),
            Read(tmp / "local" / "installer", tmp / "local" / "work"));

  // The world batch script over the same server: the bytes of its run here.
  const auto batch = [&](const fs::path& work, const std::string& sshlogin) {
    std::vector<std::string> args{std::string(TESSARET_SOURCE_DIR) + "/scripts/world-batch.sh",
                                  "--polygons=" + RealData("gshhs_korea.b").string(), "--work=" + work.string(),
                                  "--workbench=" + BuiltProgram("tessaret-workbench").string(),
                                  (tmp / "tiles" / "N37" / "N37E126.hgt").string(),
                                  (tmp / "tiles" / "n34e126.hgt").string()};
    // Without a login the option is left out altogether, so both runs differ only in this option
    // and their work folder.
    if (!sshlogin.empty()) args.push_back("--sshlogin=" + sshlogin);
    return RunProgram(args);
  };
  r = batch(tmp / "batch-here", "");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  r = batch(tmp / "batch-ssh", "2/" + ssh.command());
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << ssh.log();
  for (const char* tile : {"N37E126.hgt", "n34e126.hgt"})
    EXPECT_EQ(ReadBytes(tmp / "batch-ssh" / "fixed" / tile), ReadBytes(tmp / "batch-here" / "fixed" / tile)) << tile;
}

}  // namespace
}  // namespace tessaret
