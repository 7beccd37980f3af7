/*
 * Checks how words become workbench calls: SplitScriptLine cuts a script line into words, and
 * SplitCommandCalls groups words into commands with parameters, "+" starting the next call.
 * Malformed input throws UsageError.
 */
#include "cli/workbench_script.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace tessaret {
namespace {

TEST(WorkbenchScript, CallsSplitAtPlus) {
  const auto calls = SplitCommandCalls({"load-250m", "+", "remove-lines", "--y-end=480", "--upside-down", "+", "save-250m"});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].command, "remove-lines");
  EXPECT_EQ(calls[1].params.at("y-end"), "480");
  // A parameter without "=" is stored as "true", under its name without the dashes.
  EXPECT_EQ(calls[1].params.at("upside-down"), "true");
  EXPECT_TRUE(calls[2].params.empty());
}

TEST(WorkbenchScript, MalformedCallsAreRefused) {
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"+", "a"}, {"a", "+"}, {"a", "+", "+", "b"}, {"--x=1"}, {"a", "value"}})
    EXPECT_THROW(SplitCommandCalls(words), UsageError);
}

TEST(WorkbenchScript, LineWordsWithQuotesAndComments) {
  // Quotes may open inside a word; they keep the blank and are dropped.
  EXPECT_EQ(SplitScriptLine("save-250m --name=\"My Mesh\" # done"),
            (std::vector<std::string>{"save-250m", "--name=My Mesh"}));
  EXPECT_TRUE(SplitScriptLine("   # only a comment").empty());
  EXPECT_THROW(SplitScriptLine("a --x=\"open"), UsageError);
}

}  // namespace
}  // namespace tessaret
