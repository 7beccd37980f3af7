/*
 * Checks how single front-end arguments are named, parsed and refused, without starting a program.
 * Names are compared with the parameters of the workbench operations, since the two share one
 * "--name" space. The refusals are UsageError exceptions whose text is compared with the message
 * the user reads.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "workbench/operation_table.h"

namespace tessaret {
namespace {

using testing::TempDir;

// The workbench gives a parameter of the command's own name to the command,
// so a setting of the same name could not be given after that command.
TEST(Settings, NoOperationParameterHasTheNameOfASetting) {
  // Walks the whole operation table, so a parameter added there under the name of a setting fails
  // here with its command named.
  for (const auto& op : AllOperations())
    for (const auto& p : op.params)
      EXPECT_FALSE(IsFrontEndSettingName(p.name)) << op.command << " --" << p.name << " is also a setting";
  EXPECT_TRUE(IsFrontEndSettingName("wine-prefix"));
  EXPECT_TRUE(IsFrontEndSettingName("quiet"));
  EXPECT_FALSE(IsFrontEndSettingName("file"));
  // The name ends at the first '=', so the second one in "h:=/data" stays part of the value. An
  // argument with a single dash has no setting name and gives an empty string.
  EXPECT_EQ(SettingName("--drive=h:=/data"), "drive");
  EXPECT_EQ(SettingName("--quiet"), "quiet");
  EXPECT_EQ(SettingName("-texfix"), "");
}

TEST(Settings, SettingsWithoutTheirValueSaySo) {
  const struct {
    const char* arg;
    const char* error;
  } cases[] = {
      {"--wine-prefix", "--wine-prefix is missing its value: --wine-prefix=DIR"},
      {"--wine-prefix=", "--wine-prefix is missing its value: --wine-prefix=DIR"},
      {"--log", "--log is missing its value: --log=FILE"},
      {"--drive", "--drive is missing its value: --drive=X:=DIR"},
      {"--answer=", "--answer is missing its value: --answer=yes|no"},
      {"--hitiles-dir=", "--hitiles-dir is missing its value: --hitiles-dir=DIR"},
  };
  for (const auto& c : cases) {
    Session session;
    FrontEndSettings settings;
    try {
      ParseFrontEndSetting(c.arg, session, settings);
      ADD_FAILURE() << c.arg;
    } catch (const UsageError& e) {
      // The whole message must match. Leaving out the '=' and leaving the value empty are the same
      // mistake and give the same text.
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(Settings, ALogThatCouldNotBeWrittenIsRefusedBeforeTheRun) {
  TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  // The log file does not exist yet; an existing, writable folder is enough.
  EXPECT_NO_THROW(RequireWritableLog((dir / "log.txt").string()));
  const struct {
    std::string path;
    const char* error;
  } cases[] = {
      {(dir / "none/log.txt").string(), "does not exist"},
      {(dir / "folder").string(), "this is a folder, not a file"},
      {"/proc/log.txt", "cannot be written"},
  };
  // The three cases fail for different reasons: the parent folder is missing, the path is itself a
  // folder, and /proc takes no new files even from root.
  for (const auto& c : cases) {
    try {
      RequireWritableLog(c.path);
      ADD_FAILURE() << c.path;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("--log=" + c.path + ": ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaret
