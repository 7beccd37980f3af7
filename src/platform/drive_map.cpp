/*
 * Translates between Windows paths and native ones through a table of drive letters. The table is
 * filled by add(), directly or from a Wine prefix, and holds lower-case letters with absolute,
 * normalized folders. native() picks a base folder, resolves the rest by name and lets MatchCase
 * find the real spelling on disk; windows() goes the other way and looks for the deepest drive
 * folder that contains the path. File system errors in the lookups count as "not found" instead of
 * being thrown.
 */
#include "platform/drive_map.h"

#include <optional>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when something (a file, folder or link, even a dangling one) has this name.
bool Present(const fs::path& p) {
  std::error_code ec;
  const auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

// The entry of `dir` whose name equals `name` without regard to case; of
// several, the first in byte order.
std::optional<std::string> FindNoCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end;
  std::optional<std::string> best;
  for (; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    // Folder order is unspecified, so taking the smallest name makes the result the same on every
    // call.
    if (EqualsNoCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
  }
  return best;
}

// Components of a Windows path tail ("a/./b/../c/") with "." and ".."
// resolved by name; ".." never climbs above the start.
std::vector<std::string> NormalComponents(const std::string& tail) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "<=" lets an empty last component through, which is then ignored. "a/./b/../c/" gives a, then
  // b, which ".." removes, then c: the result is {a, c}.
  while (start <= tail.size()) {
    std::size_t end = tail.find('/', start);
    if (end == std::string::npos) end = tail.size();
    std::string part = tail.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return parts;
}

// The components of `p` after those of `base`, when `p` lies in `base`.
std::optional<std::vector<std::string>> TailUnder(const fs::path& p, const fs::path& base) {
  // Compares whole components, so "/data/hx" does not lie in "/data/h". A path equal to `base`
  // gives an empty tail, which is different from nullopt.
  auto pi = p.begin();
  for (const auto& b : base) {
    if (b.empty()) continue;  // trailing separator
    if (pi == p.end() || *pi != b) return std::nullopt;
    ++pi;
  }
  std::vector<std::string> tail;
  for (; pi != p.end(); ++pi)
    if (!pi->empty()) tail.push_back(pi->string());
  return tail;
}

// The root counts as a component: "/" is 1 deep and "/data" is 2.
std::size_t ComponentCount(const fs::path& p) {
  std::size_t n = 0;
  for (const auto& c : p)
    if (!c.empty()) ++n;
  return n;
}

fs::path AbsoluteNormal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  abs = abs.lexically_normal();
  // Normalizing "/data/" leaves an empty file name, so the parent "/data" is taken; a bare root
  // has no relative path and is kept.
  if (abs.has_relative_path() && abs.filename().empty()) abs = abs.parent_path();
  return abs;
}

// The path and, where it differs, the path with links resolved.
std::vector<fs::path> Forms(const fs::path& p) {
  // The unresolved form always comes first; windows() relies on that for its "Z:" fallback.
  std::vector<fs::path> forms{AbsoluteNormal(p)};
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(p, ec);
  if (!ec && AbsoluteNormal(canonical) != forms[0]) forms.push_back(AbsoluteNormal(canonical));
  return forms;
}

}  // namespace

fs::path MatchCase(const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  fs::path out = normal.root_path();
  bool matching = true;  // false once a component does not exist
  for (const auto& comp : normal.relative_path()) {
    const std::string name = comp.string();
    if (name.empty()) continue;
    if (matching && name != "..") {
      // The exact name is tried first, so it wins over variants in other case and saves a scan of
      // the folder.
      if (Present(out / name)) {
        out /= name;
        continue;
      }
      if (auto found = FindNoCase(out, name)) {
        out /= *found;
        continue;
      }
      // Nothing can exist below a missing component, so the remaining names are appended without
      // further lookups.
      matching = false;
    }
    out /= name;
  }
  return out;
}

DriveMap DriveMap::FromWinePrefix(const fs::path& prefix) {
  DriveMap map;
  const fs::path devices = prefix / "dosdevices";
  std::error_code ec;
  fs::directory_iterator it(devices, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 2 || !IsDriveLetter(name[0]) || name[1] != ':') continue;  // "c::" devices, com1 …
    std::error_code lec;
    fs::path target;
    if (it->is_symlink(lec)) {
      target = fs::read_symlink(it->path(), lec);
      if (lec) continue;
      // A relative link target counts from the folder that holds the link, not from the current
      // one.
      if (target.is_relative()) target = devices / target;
    } else if (it->is_directory(lec)) {
      target = it->path();
    } else {
      continue;
    }
    map.add(name[0], target);
  }
  return map;
}

void DriveMap::add(char letter, const fs::path& folder) {
  if (!IsDriveLetter(letter)) throw UsageError(std::string("'") + letter + "' is not a drive letter (A to Z)");
  if (folder.empty()) throw UsageError(std::string("drive ") + AsciiUpper(letter) + ": has no folder");
  drives_[AsciiLower(letter)] = AbsoluteNormal(folder);
}

bool DriveMap::has(char letter) const { return drives_.count(AsciiLower(letter)) > 0; }

char DriveMap::unmappedDrive(const std::string& windowsPath) const {
  if (windowsPath.size() < 2 || !IsDriveLetter(windowsPath[0]) || windowsPath[1] != ':') return 0;
  return has(windowsPath[0]) ? 0 : AsciiLower(windowsPath[0]);
}

char UnmappedDriveOf(const Paths& paths, const std::string& windowsPath) {
  // The cast gives null when there is no resolver or it is of another type, and the answer is then
  // 0.
  const auto* drives = dynamic_cast<const DriveMap*>(paths.resolver.get());
  return drives ? drives->unmappedDrive(windowsPath) : 0;
}

std::string UnmappedDriveText(char letter) {
  const char lower = AsciiLower(letter);
  return std::string("drive ") + AsciiUpper(letter) + ":, which is not mapped: map it with --drive=" + lower +
         ":=DIR or a line " + lower + "=DIR under [drives] in the settings file";
}

fs::path DriveMap::native(const std::string& windowsPath) const {
  std::string s = windowsPath;
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.empty()) return {};

  fs::path base;
  std::string tail = s;
  if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
    const char letter = AsciiLower(s[0]);
    const auto it = drives_.find(letter);
    base = it != drives_.end() ? it->second : fs::path(std::string("/dev/null/unmapped-drive-") + letter);
    // The tail is always taken from the drive's folder, so "h:wip" and "h:\wip" give the same
    // path.
    tail = s.substr(2);
  } else if (s[0] == '/') {
    base = "/";
  } else {
    // Relative: from the current folder, so that ".." climbs from there.
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) {
      base = "/";
      // With the current folder "/data/a", "../x.hgt" becomes "/data/a/../x.hgt" and so
      // "/data/x.hgt".
      tail = here.string() + "/" + s;
    }
  }
  // The tail is resolved before it is joined to the base, so surplus ".." components are dropped
  // and cannot climb out of the drive's folder.
  for (auto& part : NormalComponents(tail)) base /= part;
  return MatchCase(base);
}

std::string DriveMap::windows(const fs::path& nativePath) const {
  const auto pathForms = Forms(nativePath);
  char bestLetter = 0;
  std::size_t bestDepth = 0;
  std::vector<std::string> bestTail;
  for (const auto& [letter, folder] : drives_) {
    for (const auto& folderForm : Forms(folder)) {
      const std::size_t depth = ComponentCount(folderForm);
      // Only a deeper folder replaces a match; at equal depth the earlier letter stays. With c on
      // "/data" and h on "/data/wip", "/data/wip/a" becomes "H:\a".
      if (bestLetter && depth <= bestDepth) continue;
      for (const auto& pathForm : pathForms) {
        if (auto tail = TailUnder(pathForm, folderForm)) {
          bestLetter = letter;
          bestDepth = depth;
          bestTail = std::move(*tail);
          break;
        }
      }
    }
  }
  if (!bestLetter) {  // under no drive: Wine's view of the whole file system
    bestLetter = 'z';
    // Every path lies under its own root path, so this optional always holds a value.
    bestTail = *TailUnder(pathForms[0], pathForms[0].root_path());
  }
  std::string out{AsciiUpper(bestLetter), ':', '\\'};
  for (std::size_t i = 0; i < bestTail.size(); ++i) {
    if (i) out += '\\';
    out += bestTail[i];
  }
  return out;
}

std::pair<char, fs::path> ParseDriveSetting(const std::string& value) {
  // Split at the first "=", so the folder name may itself contain one. The mapping is only
  // returned here; the caller has to add it.
  const auto eq = value.find('=');
  const std::string letterPart = eq == std::string::npos ? value : value.substr(0, eq);
  const bool letterOk = (letterPart.size() == 1 || (letterPart.size() == 2 && letterPart[1] == ':')) &&
                        IsDriveLetter(letterPart[0]);
  if (!letterOk || eq == std::string::npos)
    throw UsageError("--drive=" + value + ": expected a drive letter and a folder, as in --drive=h:=/data");
  const std::string folder = value.substr(eq + 1);
  const char letter = AsciiLower(letterPart[0]);
  if (folder.empty())
    throw UsageError("--drive=" + value + ": no folder given for drive " + AsciiUpper(letter) + ":");
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw UsageError("--drive=" + value + ": the folder \"" + folder + "\" does not exist");
  return {letter, AbsoluteNormal(folder)};
}

}  // namespace tessaret
