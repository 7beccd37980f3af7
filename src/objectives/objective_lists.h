// The collected objective list of the objective list tools: exported lists
// merged into one file, then cleaned of duplicates.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

inline constexpr const char* kCollectedList = "objectives\\FF3\\objlist.csv";
inline constexpr const char* kCleanList = "objectives\\FF3\\cleanobjlist.csv";

// Lines of an exported list skipped as headers.
inline constexpr int kExportHeaderLines = 2;
// Characters of a line that make its key for duplicates.
inline constexpr std::size_t kDuplicateKeyLength = 40;

// Appends the lines of `picked` from its third line on to the collected list
// (started empty when it does not exist) and saves it. FileError when the
// picked file cannot be read; the collected list then stays as it was.
void MergeObjectiveLists(const Paths& paths, const std::filesystem::path& picked, Feedback& fb);

// Keeps the first line of every key (its first 40 characters) of the
// collected list and saves the result as the clean list.
void RemoveDuplicateObjectives(const Paths& paths, Feedback& fb);

}  // namespace tessaret
