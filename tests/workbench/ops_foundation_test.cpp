/*
 * Runs the self-test operations out of the operation table and holds every line they log against
 * fixed text. Each run gets its own session and recording feedback, so nothing carries over to the
 * next. The number format is set on both the session and the parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/recording_feedback.h"

namespace tessaret {
namespace {

std::vector<std::string> RunSelfTest(const std::string& command, NumberFormat fmt) {
  const Operation* op = FindOperation(command);
  EXPECT_NE(op, nullptr) << command;
  // EXPECT_NE lets the function go on, so this return keeps the null from being used; the caller
  // then fails on the empty list.
  if (!op) return {};
  Session session;
  session.numberFormat = fmt;
  RecordingFeedback fb;
  op->run(session, Params(&op->params, {}, fmt), fb);
  return fb.logLines();
}

TEST(FoundationSelfTests, NormalsLogsTheLevelPost) {
  EXPECT_EQ(RunSelfTest("normals", {'.'}), std::vector<std::string>{"x1: 63 x2: 0"});
}

TEST(FoundationSelfTests, DllTestsLogEveryFunctionAndProjection) {
  // Projected values agree with PROJ's laea, aeqd, stere, gnom and ortho to
  // the last printed digit.
  const std::vector<std::string> expected = {
      "x1: 31",
      "x2: 6",
      "test(52): 52",
      "MakeBigEndianDll(12, 10): 3082",
      "val 589",
      "res0 2",
      "res1 77",
      "MakeLittleEndian(-30, -63): -15902",
      "MakeFloat(111, 103, 114, 97): 2.79472827609127E20",
      "LamAz",
      "lon 4627041.97458033",
      "lat -3421327.98609355",
      "Azim",
      "lon 4800808.39836652",
      "lat -3549814.37804961",
      "Ster",
      "lon 5186049.21709928",
      "lat -3834669.19496221",
      "Gnom",
      "x 6972576.6426635",
      "y -5155663.53920757",
      "Ortho",
      "x 4128290.44582482",
      "y -3052541.06502981",
      "LamAzInv",
      "lon 4627041.97458033",
      "lat -3421327.98609355",
  };
  // Two lines can be worked by hand: 12 * 256 + 10 is 3082, and bytes 226 and 193, low byte first,
  // make 49634, which is -15902 in 16 bits.
  EXPECT_EQ(RunSelfTest("dll-tests", {'.'}), expected);
  const std::vector<std::string> comma = RunSelfTest("dll-tests", {','});
  ASSERT_EQ(comma.size(), expected.size());
  EXPECT_EQ(comma[10], "lon 4627041,97458033");
}

}  // namespace
}  // namespace tessaret
