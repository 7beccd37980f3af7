#include "dcw/e00_folders.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "dcw/e00_coverage.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// Names of `folder`'s entries that are (or are not) folders, in listing order.
std::vector<std::string> EntryNames(const fs::path& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const bool isFolder = it->is_directory(typeEc);
    if (isFolder == folders) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
  return names;
}

}  // namespace

std::vector<std::string> ListFolderFiles(const fs::path& folder) { return EntryNames(folder, false); }

std::vector<fs::path> ListSubfoldersRecursive(const fs::path& root) {
  // Each folder's list is its children, then the lists of its children in
  // order: a depth-first walk that emits a folder's children together.
  std::vector<fs::path> out;
  std::set<fs::path> seen;
  auto canonical = [](const fs::path& p) {
    std::error_code ec;
    auto c = fs::canonical(p, ec);
    return ec ? p : c;
  };
  seen.insert(canonical(root));
  std::vector<std::vector<fs::path>> pending;  // children still to descend into, reversed
  auto childrenOf = [&](const fs::path& folder) {
    std::vector<fs::path> children;
    for (const auto& name : EntryNames(folder, true)) {
      const fs::path child = folder / name;
      if (!seen.insert(canonical(child)).second) continue;
      out.push_back(child);
      children.push_back(child);
    }
    std::reverse(children.begin(), children.end());
    pending.push_back(std::move(children));
  };
  childrenOf(root);
  while (!pending.empty()) {
    if (pending.back().empty()) {
      pending.pop_back();
      continue;
    }
    const fs::path next = pending.back().back();
    pending.back().pop_back();
    childrenOf(next);
  }
  return out;
}

bool IsConvertedE00Name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.substr(dot) != ".e00") return false;
  return E00CoverageOfFileName(name) != nullptr;
}

}  // namespace tessaret
