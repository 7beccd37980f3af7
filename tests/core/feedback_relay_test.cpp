/*
 * Checks that a task running on a worker thread passes its feedback calls on to the thread that
 * owns the Feedback object, in the order they were made. Each test gives a BackgroundTask a
 * RecordingFeedback as owner and reads what arrived there after wait() or the destructor.
 */
#include "core/feedback_relay.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/recording_feedback.h"

namespace tessaret {
namespace {

TEST(BackgroundTask, WorkerCallsRunInOrderOnTheOwningThread) {
  RecordingFeedback owner;
  owner.answerWith(Answer::Yes);
  std::thread::id posted;
  Answer answer = Answer::No;
  {
    // The lambda writes to locals by reference, so they are declared ahead of the task and read
    // only after wait().
    BackgroundTask task(owner, "work", [&](FeedbackRelay& fb) {
      for (int i = 0; i < 100; ++i) fb.log("line " + std::to_string(i));
      fb.stage(10);
      answer = fb.confirm("go on?", QuestionKind::YesNo);
      fb.post([&](Feedback&) { posted = std::this_thread::get_id(); });
    });
    task.wait();
    EXPECT_FALSE(task.running());
  }
  ASSERT_EQ(owner.logLines().size(), 100u);
  EXPECT_EQ(owner.logLines()[0], "line 0");
  EXPECT_EQ(owner.logLines()[99], "line 99");
  EXPECT_EQ(answer, Answer::Yes);
  EXPECT_EQ(posted, std::this_thread::get_id());
}

TEST(BackgroundTask, ErrorOfTheWorkIsRaisedByWaitAfterItsLog) {
  RecordingFeedback owner;
  BackgroundTask task(owner, "work", [](FeedbackRelay& fb) {
    fb.log("before");
    throw std::runtime_error("broken");
  });
  EXPECT_THROW(task.wait(), std::runtime_error);
  EXPECT_EQ(owner.logLines(), (std::vector<std::string>{"before"}));
}

TEST(BackgroundTask, DestructorAnswersTheWorkerWithoutAWait) {
  RecordingFeedback owner;
  // Starts at a value other than Cancel, so a question left unanswered fails the check.
  Answer answer = Answer::Yes;
  { BackgroundTask task(owner, "work", [&](FeedbackRelay& fb) { answer = fb.confirm("?", QuestionKind::OkCancel); }); }
  EXPECT_EQ(answer, Answer::Cancel);  // the recording feedback's answer when none is scripted
}

}  // namespace
}  // namespace tessaret
