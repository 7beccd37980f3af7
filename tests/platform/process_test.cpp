/*
 * Starts small shell scripts as outside programs and checks how they are launched, watched and
 * ended. A Process starts from a ProcessSpec; WaitForProcess then pumps the feedback object until
 * the program ends or a stop request comes, and returns the exit code or STILL_ACTIVE. Where
 * timing matters, script and test signal each other through files. Separate tests cover
 * command-line splitting and the search along PATH.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// A stand-in program: a shell script started by its path.
fs::path Script(const fs::path& path, const std::string& body) {
  // The first line lets the system run the text as a program once the execute bit is set below; a
  // file from WriteText alone is used later as one that cannot start.
  WriteText(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// Backslashes are literal unless a quote follows. Then each pair gives one backslash, and an odd
// one left over makes the quote literal: three and a quote give \", four and a quote give two
// backslashes and open a quoted part. A doubled quote inside quotes gives one quote and the quoted
// part goes on, so a"b"" c d is a single argument.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"\"C:\\Falcon\\balkans\\terrdata\" -AUTO", {"C:\\Falcon\\balkans\\terrdata", "-AUTO"}},
      {"-0", {"-0"}},
      {"  a\t b  ", {"a", "b"}},
      {"", {}},
      {"\"\"", {""}},
      {"\"abc\" d e", {"abc", "d", "e"}},
      {"a\\\\b d\"e f\"g h", {"a\\\\b", "de fg", "h"}},
      {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
      {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
      {"a\"b\"\" c d", {"ab\" c d"}},
      {"\"C:\\dir with space\\\\\" x", {"C:\\dir with space\\", "x"}},
      {"\"unterminated quote", {"unterminated quote"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, PassesArgumentsUntouchedInTheWorkingFolderWithStreamsHidden) {
  TempDir tmp;
  fs::create_directories(tmp / "work");
  // $$ is the shell running the script, so the links show the streams the program was started
  // with, not those of readlink.
  const fs::path prog = Script(tmp / "tool", R"(
for a in "$@"; do printf '%s\n' "$a"; done > args.txt
pwd -P > cwd.txt
readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2 | cat > fds.txt
echo "to the hidden output"
exit 7
)");
  Process p;
  // A shell would expand, split or run several of these, so they arrive unchanged only if none
  // handles them on the way. The empty last argument shows up as the blank line at the end of
  // args.txt.
  const std::vector<std::string> args{"a b", "\"quoted\"", "$HOME", "; rm -rf x", "*", ""};
  ASSERT_TRUE(p.start({prog, args, tmp / "work"}));
  RecordingFeedback fb;
  EXPECT_EQ(WaitForProcess(p, fb, false), 7u);
  EXPECT_GE(fb.pumps(), 1);
  EXPECT_EQ(p.exitCode(), 7u);  // stays readable after the end
  EXPECT_EQ(ReadText(tmp / "work" / "args.txt"), "a b\n\"quoted\"\n$HOME\n; rm -rf x\n*\n\n");
  // pwd -P prints the path with links resolved, so the expected path is made canonical.
  EXPECT_EQ(ReadText(tmp / "work" / "cwd.txt"), fs::canonical(tmp / "work").string() + "\n");
  EXPECT_EQ(ReadText(tmp / "work" / "fds.txt"), "/dev/null\n/dev/null\n/dev/null\n");
}

TEST(Process, ReportsStillActiveUntilTheProgramEnds) {
  TempDir tmp;
  // The script loops until a file named go appears in its working folder, which lets the test
  // decide when it ends.
  const fs::path prog = Script(tmp / "waiter", "while [ ! -f go ]; do sleep 0.01; done\nexit 3\n");
  Process p;
  ASSERT_TRUE(p.start({prog, {}, tmp.path()}));
  EXPECT_TRUE(p.started());
  EXPECT_EQ(p.exitCode(), STILL_ACTIVE);
  EXPECT_FALSE(p.waitFor(20));

  // A stop request ends the wait with the program still running.
  RecordingFeedback fb;
  int polls = 0;
  // The request comes on the second poll, and the pump count of 2 shows that the feedback was
  // served on both rounds.
  EXPECT_EQ(WaitForProcess(p, fb, true, [&] { return ++polls == 2; }), STILL_ACTIVE);
  EXPECT_EQ(fb.pumps(), 2);

  // Creating the file releases the script. The same Process can be waited for again after a wait
  // that was cut short.
  WriteText(tmp / "go", "");
  EXPECT_EQ(WaitForProcess(p, fb, true), 3u);
}

TEST(Process, KillEndsTheProgram) {
  TempDir tmp;
  Process p;
  // exec replaces the shell with sleep, so the kill hits sleep itself and leaves no child behind.
  ASSERT_TRUE(p.start({Script(tmp / "sleeper", "exec sleep 30\n"), {}, {}}));
  p.kill();
  // A program ended by a signal reports 128 plus the signal's number: 9 for SIGKILL gives 137.
  EXPECT_EQ(p.exitCode(), 128u + 9u);
  Process moved = std::move(p);
  EXPECT_EQ(moved.exitCode(), 137u);
  // The move hands the program over, and the old object must read as not started, so that one
  // object answers for it.
  EXPECT_EQ(p.exitCode(), NOT_STARTED);
}

// Signal 0 delivers nothing and only tests whether the pid exists. A process that has ended but
// has not been reaped still counts.
bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0; }

// A pid the program wrote into `file`, once it is there.
pid_t PidFrom(const fs::path& file) {
  // The shell creates the file before echo fills it, so an empty file is waited out too. The limit
  // is 500 rounds of 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && (!fs::exists(file) || ReadText(file).empty()); ++i) ::usleep(10000);
  return static_cast<pid_t>(std::stol(ReadText(file)));
}

TEST(Process, StopAsksTheWholeGroupToEndAndEndsAStubbornProgram) {
  TempDir tmp;
  struct Case {
    const char* body;
    uint32_t status;
  } cases[] = {
      // Ends when asked (its helper in the background goes with it). The
      // helper starts before the trap is set, so it keeps the default action;
      // its pid is written after, so the test never stops the program before
      // it listens.
      {"sleep 30 & h=$!\ntrap 'exit 0' TERM\necho $h > helper\nwhile :; do sleep 0.05; done\n", 0},
      // Does not listen: ended at once after the grace.
      {"sleep 30 & h=$!\ntrap '' TERM\necho $h > helper\nwhile :; do sleep 0.05; done\n", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The round before left its helper's pid here, and PidFrom would return it at once.
    fs::remove(tmp / "helper");
    Process p;
    ASSERT_TRUE(p.start({Script(tmp / "tool", c.body), {}, tmp.path()}));
    const pid_t helper = PidFrom(tmp / "helper");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.stop(std::chrono::milliseconds(300)), c.status);
    // Far below the helper's 30 seconds, so a stop that waited for the helper to finish would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The helper is a child of the script, not of the test, so some other process has to reap it.
    // Until then its pid still exists, hence up to 2 seconds of polling.
    for (int i = 0; i < 200 && ProcessAlive(helper); ++i) ::usleep(10000);
    EXPECT_FALSE(ProcessAlive(helper)) << "the program's own child outlived it";
  }
}

TEST(Process, ATerminationSignalEndsTheWaitAndNotTheProgram) {
  TempDir tmp;
  Process p;
  ASSERT_TRUE(p.start({Script(tmp / "sleeper", "exec sleep 30\n"), {}, {}}));
  RecordingFeedback fb;
  {
    // While this object lives, SIGTERM is recorded; by default the signal would end the test
    // program itself.
    TerminationSignals signals;
    EXPECT_FALSE(TerminationSignals::requested());
    int polls = 0;
    const uint32_t code = WaitForProcess(p, fb, true, [&] {
      // The third poll sends the signal and then asks for the request in the same call, which ends
      // the wait.
      if (++polls == 3) ::kill(::getpid(), SIGTERM);  // as `kill <our pid>` would
      return TerminationSignals::requested();
    });
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(TerminationSignals::signal(), SIGTERM);
  }
  // The request stays readable after the scope, and the program runs on
  // until its caller stops it.
  EXPECT_TRUE(TerminationSignals::requested());
  // The signal went to the test's own pid, so the program keeps running and has to be killed here.
  EXPECT_EQ(p.exitCode(), STILL_ACTIVE);
  p.kill();
  // A new scope starts without a request; outside one a signal's default holds.
  TerminationSignals again;
  EXPECT_FALSE(TerminationSignals::requested());
}

TEST(Process, StartFailsWithoutProgramOrFolder) {
  TempDir tmp;
  WriteText(tmp / "not-executable", "#!/bin/sh\n");
  const fs::path ok = Script(tmp / "ok", "exit 0\n");
  const ProcessSpec bad[] = {
      {tmp / "missing", {}, {}},
      {tmp / "not-executable", {}, {}},
      {tmp.path(), {}, {}},
      {ok, {}, tmp / "no-such-folder"},
      {tmp / "missing.exe", {}, {}, ok},
  };
  for (const auto& launch : bad) {
    Process p;
    EXPECT_FALSE(p.start(launch)) << launch.program;
    EXPECT_FALSE(p.started());
    EXPECT_EQ(p.exitCode(), NOT_STARTED);
  }
}

TEST(Process, WindowsProgramsStartThroughWineWithThePrefix) {
  TempDir tmp;
  fs::create_directories(tmp / "bin");
  const fs::path wine = Script(tmp / "fakewine", R"(
{ echo "prefix=$WINEPREFIX"; for a in "$@"; do printf '%s\n' "$a"; done; } > wine-call.txt
exit 5
)");
  WriteText(tmp / "bin" / "SeasonSwitcher2.EXE", "MZ");  // not executable itself
  // In order: program, arguments, working folder, Wine and prefix. Wine gets the program's path
  // first, then the arguments.
  ProcessSpec launch{tmp / "bin" / "SeasonSwitcher2.EXE", {"-0"}, tmp / "bin", wine, tmp / "prefix"};
  Process p;
  ASSERT_TRUE(p.start(launch));
  RecordingFeedback fb;
  EXPECT_EQ(WaitForProcess(p, fb, true), 5u);
  EXPECT_EQ(ReadText(tmp / "bin" / "wine-call.txt"),
            "prefix=" + (tmp / "prefix").string() + "\n" + (tmp / "bin" / "SeasonSwitcher2.EXE").string() + "\n-0\n");
}

TEST(FindProgramOnPath, TakesTheFirstExecutableInPathOrder) {
  TempDir tmp;
  fs::create_directories(tmp / "a");
  WriteText(tmp / "a" / "wine", "not executable");
  const fs::path b = Script(tmp / "b" / "wine", "");
  Script(tmp / "c" / "wine", "");
  const std::string list = (tmp / "a").string() + ":" + (tmp / "b").string() + ":" + (tmp / "c").string();
  // The file in a has no execute bit and is passed over, and b stands before c in the list.
  EXPECT_EQ(FindProgramOnPath("wine", list), b);
  EXPECT_EQ(FindProgramOnPath("wine", (tmp / "a").string()), std::nullopt);
  EXPECT_EQ(FindProgramOnPath("wine", ""), std::nullopt);
}

}  // namespace
}  // namespace tessaret
