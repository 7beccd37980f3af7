// Why a game folder named by the registry is refused at start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/paths.h"
#include "fixtures/temp_dir.h"
#include "installer/startup.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(GameFolder, EachRefusalSaysWhatWasFound) {
  TempDir tmp;
  fs::create_directories(tmp / "Falcon4");
  testing::WriteText(tmp / "a-file", "x");
  fs::create_directories(tmp / "locked" / "inside");
  // Without search permission on "locked", looking up "locked/inside" fails even though the folder
  // exists.
  fs::permissions(tmp / "locked", fs::perms::none);
  const std::string base = tmp.path().string();
  const std::string longName(300, 'f');
  // Every added part is 8 characters, so only the total, past Linux's 4096-byte path limit, is at
  // fault. longName is the opposite case: a single part over the usual 255-byte name limit.
  std::string longPath = base;
  while (longPath.size() < 5000) longPath += "/abcdefgh";

  Paths paths;
  struct Case {
    std::string dir;
    // nullopt means the folder is accepted. An empty string is still a refusal, just one without a
    // text, as for an empty folder name.
    std::optional<std::string> problem;
  };
  std::vector<Case> cases = {
      {base + "/Falcon4", std::nullopt},
      {"", ""},
      {base + std::string("/Falcon4\0/x", 11), "the folder name holds a NUL character"},
      {base + "/missing", base + "/missing: No such file or directory"},
      {base + "/a-file", base + "/a-file: not a folder"},
      {base + "/" + longName, base + "/" + longName + ": File name too long"},
      {longPath, longPath + ": File name too long"},
  };
  // Root may search any folder.
  if (::geteuid() != 0) cases.push_back({base + "/locked/inside", base + "/locked/inside: Permission denied"});
  for (const Case& c : cases) EXPECT_EQ(GameFolderProblem(paths, c.dir), c.problem) << c.dir.substr(0, 120);
  // Give the owner access again before tmp goes, since an ordinary user cannot list or empty a
  // folder that has no permissions.
  fs::permissions(tmp / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace tessaret
