/*
 * Carries out file and folder operations and reports failure through return values. Copies go
 * through a temporary file beside the target, filled by CopyToTemp and put in place by a rename.
 * MoveFileTo tries RenameNoReplace first and turns to CopyFileTo when the target is on another
 * file system, which it learns from the errno the rename left behind. The listing functions share
 * the hidden-name test and the sort order, and DeleteFolder deletes just the files that ListFiles
 * reports.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace {

// Closes a descriptor on every path out of a function.
struct Fd {
  // -1 means there is nothing to close.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  // Two owners would close the same descriptor twice, so copying is barred.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  // write() may take only part of the data, so the loop goes on from where it stopped. An
  // interrupted call is repeated, and a result of 0 counts as failure rather than looping for
  // ever.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the bytes of `in` into a new file beside `to` (never an existing
// name, never through a link) and flushes it to disk; its name in `tmp`.
bool CopyToTemp(int in, const fs::path& to, fs::path& tmp, mode_t mode) {
  int created = -1;
  try {
    created = CreateFileBeside(to, mode & 07777, tmp);
  } catch (const FileError&) {
    tmp.clear();  // no file of ours to remove
    return false;
  }
  Fd out(created);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAll(out.fd, buffer.data(), static_cast<std::size_t>(n))) return false;
  }
  // fchmod sets the bits exactly, whatever the umask is. fsync comes before the caller's rename,
  // so the target's name is not switched to contents still waiting to be written.
  if (::fchmod(out.fd, mode & 07777) != 0 || ::fsync(out.fd) != 0) return false;
  const int fd = out.fd;
  // Closed by hand to see the result, as a delayed write error may show up only here; -1 keeps the
  // destructor from closing it again.
  out.fd = -1;
  return ::close(fd) == 0;
}

// rename() that never replaces an existing target.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two say that the flag is not supported. Other errors stand, and errno is left for
  // MoveFileTo to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: check, then rename.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// '*' and '?' matching without regard to case, backtracking to the last '*'.
bool MatchPattern(const std::string& name, const std::string& pat) {
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || AsciiUpper(pat[p]) == AsciiUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the last star takes one more character and matching restarts after it. For
      // "abcbc" against "a*bc" the star takes nothing, then "b", then "bc", and the last try
      // reaches the end.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

void SortLikeWindows(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), LessNoCase); }

}  // namespace

bool FileExists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool DirectoryExists(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool CopyFileTo(const fs::path& from, const fs::path& to, bool failIfExists) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return false;
  struct stat st {};
  // Checked on the open descriptor, so the type and mode belong to the very file being read.
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link at the target counts as existing.
  if (failIfExists && fs::exists(fs::symlink_status(to, ec))) return false;
  // Tested after failIfExists, so copying a file onto itself succeeds only when replacing is
  // allowed.
  if (fs::equivalent(from, to, ec)) return true;  // the target already holds the bytes

  fs::path tmp;
  if (!CopyToTemp(in.fd, to, tmp, st.st_mode)) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    return false;
  }
  // The existence rule is applied again at the rename, for a target that appeared during the copy.
  const bool placed = failIfExists ? RenameNoReplace(tmp, to) : ::rename(tmp.c_str(), to.c_str()) == 0;
  if (!placed) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool MoveFileTo(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(from, ec))) return false;
  if (RenameNoReplace(from, to)) return true;
  // errno must be read before another call changes it. Folders stop here, since the copy below
  // handles ordinary files only.
  if (errno != EXDEV || !FileExists(from)) return false;
  if (!CopyFileTo(from, to, true)) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool DeleteFileAt(const fs::path& p) {
  std::error_code ec;
  const auto st = fs::symlink_status(p, ec);
  // The link itself is judged, not its target, so a link to a folder can be deleted.
  if (ec || st.type() == fs::file_type::not_found || st.type() == fs::file_type::directory) return false;
  return ::unlink(p.c_str()) == 0;
}

bool CreateFolder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return DirectoryExists(p);
}

bool WildcardMatch(const std::string& name, const std::string& wildcard) {
  // "README" fails against "*.*" here for want of a dot, then matches the shortened pattern "*"
  // below.
  if (MatchPattern(name, wildcard)) return true;
  // "name.*" also finds "name": the extension may be missing altogether.
  if (wildcard.size() >= 2 && wildcard.compare(wildcard.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return MatchPattern(name, wildcard.substr(0, wildcard.size() - 2));
  return false;
}

std::vector<std::string> ListFiles(const fs::path& folder, const std::string& wildcard) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A separate error code keeps one unreadable entry from ending the whole listing.
    std::error_code sec;
    if (IsHidden(name) || !it->is_regular_file(sec) || !WildcardMatch(name, wildcard)) continue;
    names.push_back(std::move(name));
  }
  SortLikeWindows(names);
  return names;
}

std::vector<std::string> ListFiles(const fs::path& pattern) {
  return ListFiles(pattern.parent_path().empty() ? fs::path(".") : pattern.parent_path(),
                   pattern.filename().string());
}

std::vector<std::string> ListFolders(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code sec;
    if (!IsHidden(name) && it->is_directory(sec)) names.push_back(std::move(name));
  }
  SortLikeWindows(names);
  return names;
}

bool DeleteFolder(const fs::path& folder) {
  // The names are collected before the first deletion, so the folder does not change while it is
  // being read.
  for (const auto& name : ListFiles(folder, "*.*")) {
    const fs::path file = folder / name;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) ::chmod(file.c_str(), st.st_mode | S_IWUSR);
    ::unlink(file.c_str());
  }
  ::rmdir(folder.c_str());
  // Judged by the outcome, so a folder that was not there to begin with also gives true.
  return !DirectoryExists(folder);
}

}  // namespace tessaret
