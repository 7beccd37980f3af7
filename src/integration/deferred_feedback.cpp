/*
 * Plays recorded feedback calls back into another Feedback: calls_ sets the order, while two
 * cursors move through texts_ and positions_ as the calls use them up.
 */
#include "integration/deferred_feedback.h"

namespace tessaret {

void DeferredFeedback::replay(Feedback& fb) {
  std::size_t text = 0, position = 0;
  for (const Call& call : calls_) switch (call.kind) {
      case Kind::Status: fb.status(texts_[text++]); break;
      case Kind::Detail: fb.detail(texts_[text++]); break;
      case Kind::Log: fb.log(texts_[text++]); break;
      case Kind::Stage: fb.stage(call.number); break;
      case Kind::StagePositions:
        // Three stagePosition calls in a row were kept as one call with number 3, so this takes
        // three entries.
        for (int64_t i = 0; i < call.number; ++i) fb.stagePosition(positions_[position++]);
        break;
      case Kind::Overall: fb.overall(call.number); break;
      case Kind::OverallPosition: fb.overallPosition(call.number); break;
      case Kind::OverallStep: fb.overallStep(); break;
      case Kind::Message:
        fb.message(texts_[text], texts_[text + 1]);
        text += 2;
        break;
    }
  calls_.clear();
  texts_.clear();
  positions_.clear();
}

}  // namespace tessaret
