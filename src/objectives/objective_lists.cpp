/*
 * Maintains the collected objective list as text lines. MergeObjectiveLists adds an exported list
 * to it, and RemoveDuplicateObjectives then writes a reduced copy under another name, leaving the
 * collected list unchanged. That copy is the input of BuildObjectiveFiles, so a merge has no
 * effect there until duplicates have been removed again.
 */
#include "objectives/objective_lists.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

std::string Items(std::size_t n) { return IntToStr(static_cast<int64_t>(n)) + " items"; }

}  // namespace

void MergeObjectiveLists(const Paths& paths, const std::filesystem::path& picked, Feedback& fb) {
  const auto collectedPath = paths.native(paths.ExeDir + kCollectedList);
  std::error_code ec;
  std::vector<std::string> collected;
  if (std::filesystem::exists(collectedPath, ec)) collected = ReadLines(collectedPath);
  const std::vector<std::string> added = ReadLines(picked);
  fb.log("newlist contains " + Items(collected.size()));
  fb.log("addlist contains " + Items(added.size()));
  // The size test keeps begin() + 2 within the vector; a list of two lines or fewer adds nothing.
  if (added.size() > kExportHeaderLines) collected.insert(collected.end(), added.begin() + kExportHeaderLines, added.end());
  fb.log("newlist contains " + Items(collected.size()));
  std::filesystem::create_directories(collectedPath.parent_path(), ec);
  WriteLines(collectedPath, collected);
}

void RemoveDuplicateObjectives(const Paths& paths, Feedback& fb) {
  const std::vector<std::string> lines = ReadLines(paths.native(paths.ExeDir + kCollectedList));
  fb.stage(static_cast<int64_t>(lines.size()));
  // Deleting every later line with the key of an earlier one keeps the first
  // line of each key, in order.
  std::unordered_set<std::string> keys;
  std::vector<std::string> kept;
  std::size_t removed = 0;
  for (const std::string& line : lines) {
    // insert reports false for a key already present. Lines that differ only after character 40
    // count as duplicates, and a shorter line is its own key.
    if (!keys.insert(line.substr(0, kDuplicateKeyLength)).second) {
      ++removed;
      continue;
    }
    kept.push_back(line);
    fb.stagePosition(static_cast<int64_t>(kept.size()));
  }
  fb.log(IntToStr(static_cast<int64_t>(removed)) + " duplicates removed");
  WriteLines(paths.native(paths.ExeDir + kCleanList), kept);
}

}  // namespace tessaret
