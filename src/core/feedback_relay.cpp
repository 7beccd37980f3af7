/*
 * Carries a worker's feedback calls to the owning thread: each is wrapped in a function, queued
 * under a mutex and run on the real Feedback when the owner pumps. Calls without a result return
 * at once; those with one wait on a promise that the queued function fulfils, so the owner has to
 * keep pumping. BackgroundTask runs its work on a new thread and closes the relay when the work
 * ends; wait() and the destructor pump until then and join.
 */
#include "core/feedback_relay.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

namespace tessaret {

void FeedbackRelay::enqueue(std::function<void(Feedback&)> call) const {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
  }
  changed_.notify_all();
}

void FeedbackRelay::status(const std::string& text) {
  // The text is captured by value, because the caller's string may be gone when the owner gets to
  // run the call.
  enqueue([text](Feedback& f) { f.status(text); });
}
void FeedbackRelay::detail(const std::string& text) {
  enqueue([text](Feedback& f) { f.detail(text); });
}
void FeedbackRelay::log(const std::string& line) {
  enqueue([line](Feedback& f) { f.log(line); });
}
void FeedbackRelay::stage(int64_t max) {
  enqueue([max](Feedback& f) { f.stage(max); });
}
void FeedbackRelay::stagePosition(int64_t position) {
  enqueue([position](Feedback& f) { f.stagePosition(position); });
}
void FeedbackRelay::overall(int64_t max) {
  enqueue([max](Feedback& f) { f.overall(max); });
}
void FeedbackRelay::overallPosition(int64_t position) {
  enqueue([position](Feedback& f) { f.overallPosition(position); });
}
void FeedbackRelay::overallStep() {
  enqueue([](Feedback& f) { f.overallStep(); });
}
void FeedbackRelay::message(const std::string& text, const std::string& caption) {
  enqueue([text, caption](Feedback& f) { f.message(text, caption); });
}
void FeedbackRelay::post(std::function<void(Feedback&)> call) { enqueue(std::move(call)); }

namespace {

// A call that runs `ask` on the owning thread and hands its result (or its
// error) to the worker waiting on `answer`; the worker blocks until then, so
// `answer` outlives the call.
template <class T, class Ask>
std::function<void(Feedback&)> Answering(std::promise<T>& answer, Ask ask) {
  // std::function needs a copyable target and a promise cannot be copied, so the promise goes in
  // by reference and the question by value.
  return [&answer, ask](Feedback& f) {
    try {
      answer.set_value(ask(f));
    } catch (...) {
      answer.set_exception(std::current_exception());
    }
  };
}

}  // namespace

Answer FeedbackRelay::confirm(const std::string& question, QuestionKind kind) {
  std::promise<Answer> answer;
  auto future = answer.get_future();
  enqueue(Answering(answer, [question, kind](Feedback& f) { return f.confirm(question, kind); }));
  // Waits for a pump on another thread; called on the owning thread itself, this would never
  // return.
  return future.get();
}

std::optional<std::string> FeedbackRelay::chooseFile(const FileDialog& dialog) {
  std::promise<std::optional<std::string>> answer;
  auto future = answer.get_future();
  enqueue(Answering(answer, [dialog](Feedback& f) { return f.chooseFile(dialog); }));
  return future.get();
}

std::vector<std::string> FeedbackRelay::logHistory() const {
  std::promise<std::vector<std::string>> answer;
  auto future = answer.get_future();
  enqueue(Answering(answer, [](Feedback& f) { return f.logHistory(); }));
  return future.get();
}

int FeedbackRelay::pump() {
  std::deque<std::function<void(Feedback&)>> calls;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue at once lets the calls run without the lock, so the worker can go on
    // queueing; what arrives meanwhile runs at the next pump.
    calls.swap(queue_);
  }
  for (auto& call : calls) call(owner_);
  return static_cast<int>(calls.size());
}

void FeedbackRelay::waitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a call queued just before this one is not missed,
  // and a closed relay returns at once.
  changed_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
}

void FeedbackRelay::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool FeedbackRelay::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

namespace {

// Below normal priority for the calling thread (and the threads it starts).
void LowerThreadPriority() {
  // Linux keeps the nice value per thread, so the thread's own id is used; the process id would
  // lower the main thread instead.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  const int current = ::getpriority(PRIO_PROCESS, tid);
  ::setpriority(PRIO_PROCESS, tid, current + 5);
}

}  // namespace

BackgroundTask::BackgroundTask(Feedback& owner, std::string name, std::function<void(FeedbackRelay&)> work)
    : name_(std::move(name)), owner_(owner), relay_(owner) {
  thread_ = std::thread([this, work = std::move(work)] {
    LowerThreadPriority();
    try {
      work(relay_);
    } catch (...) {
      error_ = std::current_exception();
    }
    // Comes after error_ is stored and the last call is queued, since running() turns false here.
    relay_.close();
  });
}

BackgroundTask::~BackgroundTask() {
  // Keep answering the worker until it has finished, whatever a call raises.
  for (bool last = false; !last;) {
    // Read before pumping: if the worker had already finished, its last calls are in the queue and
    // this round's pump runs them.
    last = !running();
    relay_.waitForWork(std::chrono::milliseconds(50));
    try {
      relay_.pump();
    } catch (...) {
    }
  }
  if (thread_.joinable()) thread_.join();
}

void BackgroundTask::wait() {
  while (running()) {
    relay_.waitForWork(std::chrono::milliseconds(50));
    relay_.pump();
    owner_.pumpEvents();
  }
  // Runs what the worker queued between the loop's last pump and its close.
  relay_.pump();
  if (thread_.joinable()) thread_.join();
  if (error_) {
    auto e = error_;
    // Cleared first, so that a second wait() does not raise the same error again.
    error_ = nullptr;
    std::rethrow_exception(e);
  }
}

}  // namespace tessaret
