/*
 * Drives a TerminalFeedback with the calls a run would make and compares the bytes it prints to a
 * temporary file. In line mode a caption is followed by one growing progress line; with bars the
 * drawing is cleared and repeated. Calls are often made in an inner scope, so that the object is
 * destroyed, and an open progress line ended, before the output is read back. Log lines may go to
 * the same file or another, which decides whether they have to wait for the progress line.
 */
#include "cli/terminal_feedback.h"

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace tessaret {
namespace {

// Flushes and rewinds first, because a stream just written to must be repositioned before it is
// read. The loop takes whole blocks until fread returns 0.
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
    // Steps of 50 in 1000 are 5 percent each, but a mark is printed only every 10 percent, so
    // every second call adds nothing.
    for (int p = 0; p <= 1000; p += 50) fb.stagePosition(p);
    fb.status("Writing L0 elevations and normals...");
    fb.stage(10);
    // One jump to 4 of 10 prints all marks up to 40. The message that follows ends the unfinished
    // line before its own text.
    fb.stagePosition(4);
    fb.message("Error! File missing: x", "Kelm - Tessaret");
    // With an empty title the text stands alone, without the "title: " in front.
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

TEST(TerminalFeedback, QuietPrintsNoStatusButMessagesAndTheLog) {
  std::FILE* f = std::tmpfile();
  {
    TerminalOptions o;
    // Quiet wins over verbose for captions and per-item texts, and hides progress as well; log
    // lines and questions still appear.
    o.quiet = true;
    o.verbose = true;
    o.logTo = f;
    o.answer = true;
    TerminalFeedback fb(o, f);
    fb.status("hidden");
    fb.detail("hidden too");
    fb.stage(10);
    fb.stagePosition(10);
    fb.log("a log line");
    // The preset answer is used without reading any input, and the question is printed with it, so
    // the output records what was agreed to.
    EXPECT_EQ(fb.confirm("Install?", QuestionKind::YesNo), Answer::Yes);
    // The log book keeps the line without its line end, apart from what is printed.
    EXPECT_EQ(fb.logBook().lines(), std::vector<std::string>{"a log line"});
  }
  EXPECT_EQ(Captured(f), "a log line\nInstall? [y/N] yes (--answer)\n");
  std::fclose(f);
}

// What a stage shows in line mode, for a sequence of calls.
std::string LinesOf(const TerminalOptions& options, const std::function<void(TerminalFeedback&)>& calls) {
  std::FILE* f = std::tmpfile();
  {
    // The inner scope matters: a progress line still open after the last call gets its line end
    // when the object is destroyed.
    TerminalFeedback fb(options, f);
    calls(fb);
  }
  std::string out = Captured(f);
  std::fclose(f);
  return out;
}

// Reports each position from 0 up to and including upTo; a stage is left unfinished when upTo is
// below max.
void RunStage(Feedback& fb, int64_t max, int64_t upTo) {
  fb.stage(max);
  for (int64_t p = 0; p <= upTo; ++p) fb.stagePosition(p);
}

TEST(TerminalFeedback, LineModeShowsEachCaptionOnceWithOneProgressLine) {
  const auto calls = [](TerminalFeedback& fb) {
    RunStage(fb, 20, 20);  // before any caption: no line
    fb.status("Repairing terrain according to terrain types (1st pass)...");
    RunStage(fb, 40, 40);
    RunStage(fb, 40, 40);  // a second stage of the same caption: no second line
    fb.status("Fix Normals");
    for (int row = 0; row < 3; ++row) {
      fb.detail("segment " + std::to_string(row) + ",0");
      fb.stage(30);
      // Three stages share one caption and reach 10, 20 and 30 of 30. The line grows to 30, then
      // 60, then 100 instead of starting again with each stage.
      fb.stagePosition(10 * (row + 1));
    }
    // Going back to 0 after the line is complete prints nothing.
    fb.stagePosition(0);
    fb.status("Loading SRTM terrain...");
    RunStage(fb, 10, 5);
    fb.log("not printed: no log stream");
    fb.message("Error! File missing: x", "");
    // The message broke the line at 50. The new stage under the same caption prints only what is
    // still missing, "...60...70".
    RunStage(fb, 10, 7);
  };
  EXPECT_EQ(LinesOf({}, calls),
            "Repairing terrain according to terrain types (1st pass)...\n"
            "0...10...20...30...40...50...60...70...80...90...100 - done.\n"
            "Fix Normals\n"
            "0...10...20...30...40...50...60...70...80...90...100 - done.\n"
            "Loading SRTM terrain...\n"
            "0...10...20...30...40...50\n"
            "Error! File missing: x\n"
            "...60...70\n");
  TerminalOptions verbose;
  verbose.verbose = true;
  const std::string withDetail = LinesOf(verbose, calls);
  // Per-item texts that come while the progress line is open follow it, so
  // that the line stays whole.
  EXPECT_NE(withDetail.find("Fix Normals\nsegment 0,0\n0...10...20...30...40...50...60...70...80...90...100 - done.\n"
                            "segment 1,0\nsegment 2,0\nLoading SRTM terrain...\n"),
            std::string::npos)
      << withDetail;
}

TEST(TerminalFeedback, TheEndOfACompletedRunShowsTheWorkDone) {
  const auto calls = [](bool completed) {
    return [completed](TerminalFeedback& fb) {
      fb.status("Writing L5 elevations and normals...");
      // One of ten overall steps is done and the stage stands at 4 of 10, so a stopped run shows
      // 10 and 40 percent. finish(true) raises both to 100, while finish(false) leaves them as
      // they are.
      fb.overall(10);
      fb.overallStep();
      RunStage(fb, 10, 4);
      fb.finish(completed);
    };
  };
  EXPECT_EQ(LinesOf({}, calls(true)), "Writing L5 elevations and normals...\n"
                                      "0...10...20...30...40...50...60...70...80...90...100 - done.\n");
  EXPECT_EQ(LinesOf({}, calls(false)), "Writing L5 elevations and normals...\n0...10...20...30...40\n");

  TerminalOptions bars;
  bars.bars = true;
  // The last drawing, after the last clearing of the bars.
  const auto lastDrawing = [&](bool completed) {
    const std::string out = LinesOf(bars, calls(completed));
    // The escape sequence that clears a line is three characters long; adding 3 starts the text
    // right after the last one.
    return out.substr(out.rfind("\033[K") + 3);
  };
  const std::string done = lastDrawing(true), stopped = lastDrawing(false);
  EXPECT_EQ(done.rfind("Writing L5 elevations and normals...\n[", 0), 0u) << done;
  EXPECT_NE(done.find("] 100%  stage\n["), std::string::npos) << done;
  EXPECT_TRUE(done.ends_with("] 100%  all\n")) << done;
  EXPECT_NE(stopped.find("] 40%  stage\n["), std::string::npos) << stopped;
  EXPECT_TRUE(stopped.ends_with("] 10%  all\n")) << stopped;
}

TEST(TerminalFeedback, LogLinesGoToTheirOwnStream) {
  std::FILE* f = std::tmpfile();
  std::FILE* logFile = std::tmpfile();
  {
    TerminalOptions o;
    o.logTo = logFile;
    TerminalFeedback fb(o, f);
    fb.status("Estimate size");
    // The log line comes while the progress stands at 30, but it goes to another stream and need
    // not break the line. The second stage carries on to 100.
    RunStage(fb, 10, 3);
    fb.log("squareSize: 1023.00201416016");
    RunStage(fb, 10, 10);
  }
  EXPECT_EQ(Captured(logFile), "squareSize: 1023.00201416016\n");
  EXPECT_EQ(Captured(f), "Estimate size\n0...10...20...30...40...50...60...70...80...90...100 - done.\n");
  std::fclose(f);
  std::fclose(logFile);
}

// Log lines and progress in one file (2>&1 | cat): the progress line stays
// whole and the log lines that came meanwhile follow it, in their order.
TEST(TerminalFeedback, LogLinesInTheSameFileWaitForTheProgressLine) {
  std::FILE* f = std::tmpfile();
  {
    TerminalOptions o;
    o.logTo = f;
    TerminalFeedback fb(o, f);
    fb.log("SRTMPath: /opt/tessaret/");
    fb.status("Project (low mem)");
    // The caption is out but no progress line is open yet, so this line is printed at once.
    fb.log("Processing file: N37E126.hgt");
    RunStage(fb, 10, 9);
    // The line stands at 90 now, so this text and the next are held back until the following stage
    // brings it to 100.
    fb.log("Processing file: N36E126.hgt");
    fb.log("N36E126.hgt does not exist! Filling with 0.");
    RunStage(fb, 10, 10);
    fb.log("projection done");
  }
  EXPECT_EQ(Captured(f),
            "SRTMPath: /opt/tessaret/\n"
            "Project (low mem)\n"
            "Processing file: N37E126.hgt\n"
            "0...10...20...30...40...50...60...70...80...90...100 - done.\n"
            "Processing file: N36E126.hgt\n"
            "N36E126.hgt does not exist! Filling with 0.\n"
            "projection done\n");
  std::fclose(f);
}

// On the terminal: nothing is drawn before the first caption, log lines
// stand above the bars, the per-item texts show only with --verbose, and
// the bars say what they measure.
TEST(TerminalFeedback, TerminalDrawingKeepsLogLinesAboveTheBars) {
  const auto calls = [](TerminalFeedback& fb) {
    fb.log("SRTMPath: /opt/tessaret/");
    fb.status("Fix Normals");
    fb.detail("segment 7,0");
    RunStage(fb, 10, 5);
    fb.log("highest: 10187 lowest: 0");
    // No overall count was set in this run, yet a completed finish still draws the overall bar at
    // 100 percent.
    fb.finish(true);
  };
  // Log lines and bars on one terminal: the same stream here.
  const auto drawn = [&](bool verbose) {
    std::FILE* f = std::tmpfile();
    TerminalOptions o;
    o.bars = true;
    o.verbose = verbose;
    o.logTo = f;
    {
      TerminalFeedback fb(o, f);
      calls(fb);
    }
    const std::string out = Captured(f);
    std::fclose(f);
    return out;
  };
  const std::string out = drawn(false);
  EXPECT_EQ(out.rfind("SRTMPath: /opt/tessaret/\nFix Normals\n[", 0), 0u) << out;
  EXPECT_EQ(out.find("segment"), std::string::npos) << out;
  const std::string last = out.substr(out.rfind("\033[K") + 3);
  // To log, the bars are cleared, the line is written in their place, and the caption and bars are
  // drawn again below it.
  EXPECT_NE(out.find("\033[Khighest: 10187 lowest: 0\nFix Normals\n["), std::string::npos) << out;
  EXPECT_TRUE(last.ends_with("] 100%  all\n")) << last;
  const std::string verbose = drawn(true);
  // With bars the per-item text joins the caption on its line instead of getting a line of its
  // own.
  EXPECT_NE(verbose.find("Fix Normals: segment 7,0\n["), std::string::npos) << verbose;
}

TEST(TerminalFeedback, TimeLeftOnceAStageHasARate) {
  const struct {
    double elapsed, done;
    const char* text;
  } cases[] = {
      {2.9, 0.5, ""}, {10, 0.005, ""}, {10, 1.0, ""}, {10, 0.5, "about 0:10 left"},
      {30, 0.25, "about 1:30 left"}, {3, 0.02, "about 2:27 left"},
  };
  // The time left is elapsed * (1 - done) / done: 30 seconds for a quarter give 30 * 0.75 / 0.25 =
  // 90, shown as 1:30. The text stays empty at 2.9 seconds, at half a percent, and when nothing is
  // left to do.
  for (const auto& c : cases) EXPECT_EQ(TimeLeftText(c.elapsed, c.done), c.text) << c.elapsed << " " << c.done;
}

TEST(TerminalFeedback, UnansweredQuestionWithoutTerminalIsNo) {
  std::FILE* f = std::tmpfile();
  TerminalOptions o;
  o.interactive = false;
  TerminalFeedback fb(o, f);
  // Without anyone to ask, each kind of question gets its declining answer, so nothing goes ahead
  // unasked.
  EXPECT_EQ(fb.confirm("Really?", QuestionKind::YesNo), Answer::No);
  EXPECT_EQ(fb.confirm("Go on?", QuestionKind::OkCancel), Answer::Cancel);
  FileDialog d{"Choose the HiTiles folder", "", "", "hitiles-dir", true};
  EXPECT_EQ(fb.chooseFile(d), std::nullopt);
  // The answer is stored under the dialog's name, "hitiles-dir", and is found through the same
  // name in d. Before this call the dialog gives no file at all.
  fb.setDialogAnswer("hitiles-dir", "/data/hitiles");
  EXPECT_EQ(fb.chooseFile(d), std::optional<std::string>("/data/hitiles"));
  std::fclose(f);
}

}  // namespace
}  // namespace tessaret
