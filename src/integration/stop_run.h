// Ending the Apply run with a message of its own.
#pragma once

#include <string>

#include "core/errors.h"
#include "core/feedback.h"

namespace tessaret {

// The caption of the run's message boxes (the application title).
inline constexpr const char* kRunCaption = "Kelm - Tessaret";

// Shows `text` in a message box, logs the same line and ends the run without
// a further message.
[[noreturn]] inline void StopRun(Feedback& fb, const std::string& text) {
  fb.message(text, kRunCaption);
  fb.log(text);
  throw SilentAbort();
}

}  // namespace tessaret
