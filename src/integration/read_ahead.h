// A read started on a thread of its own before the run needs it.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include "integration/deferred_feedback.h"

namespace tessaret {

// A read started on a thread of its own before the run needs it; take()
// gives its feedback to the run's feedback and then its result or its
// error, so that the run tells the same as when it reads at that point.
// The read only reads: a run that stops before take() has changed nothing
// more. The thread has ended when the object goes.
template <class T>
class ReadAhead {
 public:
  explicit ReadAhead(std::function<T(Feedback&)> read)
      : thread_([this, read = std::move(read)] {
          try {
            value_ = read(fb_);
          } catch (...) {
            error_ = std::current_exception();
          }
        }) {}

  T take(Feedback& fb) {
    thread_.join();
    fb_.replay(fb);
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  DeferredFeedback fb_;
  std::optional<T> value_;
  std::exception_ptr error_;
  std::jthread thread_;  // last: started once the rest is there, joined before it goes
};

}  // namespace tessaret
