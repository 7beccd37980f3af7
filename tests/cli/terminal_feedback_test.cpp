#include "cli/terminal_feedback.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace tessaret {
namespace {

std::string Captured(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  return out;
}

TEST(TerminalFeedback, LineModePrintsStatusAndTheUsualProgress) {
  std::FILE* f = std::tmpfile();
  {
    TerminalFeedback fb(TerminalOptions{}, f);
    fb.status("Loading SRTM terrain...");
    fb.stage(1000);
    for (int p = 0; p <= 1000; p += 50) fb.stagePosition(p);
    fb.status("Writing L0 elevations and normals...");
    fb.stage(10);
    fb.stagePosition(4);
    fb.message("Error! File missing: x", "Kelm - Tessaret");
    fb.message("20032 j:100", "");
  }
  EXPECT_EQ(Captured(f),
            "Loading SRTM terrain...\n"
            "0...10...20...30...40...50...60...70...80...90...100 - done.\n"
            "Writing L0 elevations and normals...\n"
            "0...10...20...30...40\n"
            "Kelm - Tessaret: Error! File missing: x\n"
            "20032 j:100\n");
  std::fclose(f);
}

TEST(TerminalFeedback, QuietPrintsNoStatusButMessagesAndVerboseLog) {
  std::FILE* f = std::tmpfile();
  {
    TerminalOptions o;
    o.quiet = true;
    o.verbose = true;
    o.answer = true;
    TerminalFeedback fb(o, f);
    fb.status("hidden");
    fb.stage(10);
    fb.stagePosition(10);
    fb.log("a log line");
    EXPECT_EQ(fb.confirm("Install?", QuestionKind::YesNo), Answer::Yes);
    EXPECT_EQ(fb.logBook().lines(), std::vector<std::string>{"a log line"});
  }
  EXPECT_EQ(Captured(f), "a log line\nInstall? [y/N] yes (--answer)\n");
  std::fclose(f);
}

TEST(TerminalFeedback, UnansweredQuestionWithoutTerminalIsNo) {
  std::FILE* f = std::tmpfile();
  TerminalOptions o;
  o.interactive = false;
  TerminalFeedback fb(o, f);
  EXPECT_EQ(fb.confirm("Really?", QuestionKind::YesNo), Answer::No);
  EXPECT_EQ(fb.confirm("Go on?", QuestionKind::OkCancel), Answer::Cancel);
  FileDialog d{"Choose the HiTiles folder", "", "", "hitiles-dir", true};
  EXPECT_EQ(fb.chooseFile(d), std::nullopt);
  fb.setDialogAnswer("hitiles-dir", "/data/hitiles");
  EXPECT_EQ(fb.chooseFile(d), std::optional<std::string>("/data/hitiles"));
  std::fclose(f);
}

}  // namespace
}  // namespace tessaret
