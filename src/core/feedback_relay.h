// The hand-over between a worker thread and the thread that owns the
// feedback (the window's, or the workbench's main thread). The worker talks
// to a FeedbackRelay as to any Feedback; its calls are queued and run, in
// order, on the owning thread when that thread pumps. Questions and dialogs
// block the worker until the owning thread has answered them.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/feedback.h"

namespace tessaret {

class FeedbackRelay : public Feedback {
 public:
  explicit FeedbackRelay(Feedback& owner) : owner_(owner) {}

  // Worker side.
  void status(const std::string& text) override;
  void detail(const std::string& text) override;
  void log(const std::string& line) override;
  void stage(int64_t max) override;
  void stagePosition(int64_t position) override;
  void overall(int64_t max) override;
  void overallPosition(int64_t position) override;
  void overallStep() override;
  void message(const std::string& text, const std::string& caption) override;
  Answer confirm(const std::string& question, QuestionKind kind) override;
  std::optional<std::string> chooseFile(const FileDialog& dialog) override;
  void pumpEvents() override {}  // the owning thread pumps its own events
  // The owner's log, taken on the owning thread after every line queued
  // before it; blocks the worker until then.
  std::vector<std::string> logHistory() const override;
  // Any other work for the owning thread (a viewer redraw); runs in order
  // with the feedback calls.
  void post(std::function<void(Feedback&)> call);

  // Owning side: runs every queued call; returns how many ran.
  int pump();
  // Blocks until a call is queued, the relay is closed, or `timeout` passes.
  void waitForWork(std::chrono::milliseconds timeout);
  // The worker has finished; nothing more will be queued.
  void close();
  bool closed() const;

 private:
  void enqueue(std::function<void(Feedback&)> call) const;
  Feedback& owner_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::deque<std::function<void(Feedback&)>> queue_;
  bool closed_ = false;
};

// A worker thread with its relay: `work` runs on the new thread, below
// normal priority, with the relay as its feedback. The owner pumps (or
// waits) to let the worker's calls through; an error that ends the work is
// raised again on the owning thread by wait().
class BackgroundTask {
 public:
  BackgroundTask(Feedback& owner, std::string name, std::function<void(FeedbackRelay&)> work);
  ~BackgroundTask();  // waits for the worker, dropping its error
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  const std::string& name() const { return name_; }
  bool running() const { return !relay_.closed(); }
  // Runs the worker's queued calls on the calling (owning) thread.
  void pump() { relay_.pump(); }
  // Pumps until the worker has finished, then raises its error, if any.
  void wait();

 private:
  std::string name_;
  Feedback& owner_;
  FeedbackRelay relay_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace tessaret
