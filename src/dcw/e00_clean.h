// Byte 0 in e00 files (left by some exports) becomes a blank.
#pragma once

#include <filesystem>

#include "core/feedback.h"

namespace tessaret {

// CleanE00File: every byte 0 of the file becomes 32; the overall bar shows
// the position every 10240 bytes. The file is replaced whole (and only when
// it held a byte 0), so a failure leaves it as it was. FileError.
void CleanE00File(const std::filesystem::path& path, Feedback& fb);

}  // namespace tessaret
