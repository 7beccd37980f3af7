#include "workbench/file_param.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"

namespace tessaret {
namespace {

// One rule for every file parameter: a value is taken; without one (or with
// an empty one) the dialog asks, under the parameter's setting; a cancelled
// or empty choice ends the operation silently.
TEST(FileParam, AValueOrTheDialogAndACancelEndsTheOperation) {
  const std::vector<ParamDecl> decls{{"file", ParamKind::Path, "", "OpenDialog", "the file"}};
  const struct {
    std::map<std::string, std::string> given;
    std::optional<std::string> chosen;
    const char* result;  // nullptr: SilentAbort
    bool asked;
  } cases[] = {
      {{{"file", "C:\\Games\\Falcon4\\THEATER.L2"}}, std::nullopt, "C:\\Games\\Falcon4\\THEATER.L2", false},
      {{}, "/data/THEATER.L2", "/data/THEATER.L2", true},
      {{{"file", ""}}, "/data/THEATER.L2", "/data/THEATER.L2", true},
      {{}, std::nullopt, nullptr, true},
      {{}, "", nullptr, true},
  };
  for (const auto& c : cases) {
    const Params params(&decls, c.given, NumberFormat{'.'});
    RecordingFeedback fb;
    fb.chooseWith(c.chosen);
    const FileDialog dialog{"Open", "L2 file|*.L2", "C:\\Games\\Falcon4"};
    if (c.result) {
      EXPECT_EQ(FileParamOrDialog(params, "file", dialog, fb), c.result);
    } else {
      EXPECT_THROW(FileParamOrDialog(params, "file", dialog, fb), SilentAbort);
    }
    int asked = 0;
    for (const auto& e : fb.events()) asked += e.kind == RecordingFeedback::Event::ChooseFile;
    EXPECT_EQ(asked, c.asked ? 1 : 0);
  }
}

}  // namespace
}  // namespace tessaret
