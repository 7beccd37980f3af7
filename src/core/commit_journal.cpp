/*
 * Writes a planned set of file replacements as a small text, reads it back strictly, and carries
 * out or undoes the renames it describes. RecoverCommitJournal drives the rest: it parses the
 * journal, asks a FolderChange which new files still wait and which targets are still old, and
 * only then picks a direction. Both answers come from the names and inodes found in the folder,
 * since the journal records no progress. Going forward makes backups and then renames; going back
 * uses the keeping names or the backups. Either way the folder is synced before the journal goes,
 * and the keeping names go last.
 */
#include "core/commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

constexpr std::string_view kHeader = "tessaret commit journal 1";
constexpr std::string_view kEnd = "end";
// The entry limit is reached first: 64 lines of three 255-byte names with their separators take 64
// * 768 = 49152 bytes, and the header and closing lines add 30, still under 65536.
constexpr std::size_t kMaxJournalBytes = 64 * 1024;
constexpr std::size_t kMaxEntries = 64;

std::string Reason() { return std::strerror(errno); }

// A name the journal may hold: one entry of its folder, nothing that leads
// out of it, nothing that would break a line of the journal.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (const char c : name)
    if (c == '/' || c == '\0' || c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

// Takes the next line off the front of `text`. `ended` means that no newline followed, so the
// caller can tell a line cut short from a whole one: "end\n" gives "end" with ended false, while a
// bare "end" gives the same word with ended true.
std::string_view NextLine(std::string_view& text, bool& ended) {
  const std::size_t end = text.find('\n');
  ended = end == std::string_view::npos;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(ended ? text.size() : end + 1);
  return line;
}

// The three tab-separated fields of an entry line.
bool SplitEntry(std::string_view line, PendingReplace& out) {
  const std::size_t a = line.find('\t');
  if (a == std::string_view::npos) return false;
  const std::size_t b = line.find('\t', a + 1);
  // Exactly two tabs are accepted. An entry without a backup still has its second tab, so "t\tf\t"
  // splits into "t", "f" and an empty backup.
  if (b == std::string_view::npos || line.find('\t', b + 1) != std::string_view::npos) return false;
  out.temporary = std::string(line.substr(0, a));
  out.target = std::string(line.substr(a + 1, b - a - 1));
  out.backup = std::string(line.substr(b + 1));
  return true;
}

// Kind of the entry `name` of an open folder, without following a link;
// 0 when there is none.
mode_t KindOf(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return st.st_mode & S_IFMT;
}

// Errors that mean a hard link cannot be had here, so that callers copy or go without one. EEXIST
// is left out because callers treat a taken name in their own ways; other errors stop the step.
bool LinksUnsupported(int error) {
  return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

}  // namespace

std::string JournalText(const std::vector<PendingReplace>& entries) {
  std::string text(kHeader);
  text += '\n';
  for (const PendingReplace& e : entries) {
    // The reader makes the same name checks, so a name it would refuse stops the change here,
    // before a journal exists that recovery could not read.
    if (!PlainName(e.temporary) || !PlainName(e.target) || !(e.backup.empty() || PlainName(e.backup)) ||
        !IsTemporaryName(e.temporary, e.target))
      throw FileError("record", e.target, "its name cannot be kept in the change journal");
    text += e.temporary + '\t' + e.target + '\t' + e.backup + '\n';
  }
  text += kEnd;
  text += '\n';
  return text;
}

std::vector<PendingReplace> ParseJournal(std::span<const uint8_t> bytes, const std::string& path) {
  auto bad = [&](const std::string& why) { return FileError("read", path, why + "; it is not a change journal of this program"); };
  if (bytes.size() > kMaxJournalBytes)
    throw bad("it holds " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(kMaxJournalBytes) + " a journal can have");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool ended = false;
  if (NextLine(text, ended) != kHeader || ended) throw bad("its first line is not \"" + std::string(kHeader) + "\"");
  std::vector<PendingReplace> entries;
  std::set<std::string> names;
  for (int line = 2;; ++line) {
    const std::string_view l = NextLine(text, ended);
    // The closing line counts only with its newline and with nothing after it. Otherwise "end"
    // falls through to the checks below and is refused, either as cut short or as a line without
    // tabs.
    if (l == kEnd && !ended && text.empty()) return entries;
    if (ended) throw bad("it ends at line " + std::to_string(line) + " without its closing line");
    PendingReplace e;
    if (!SplitEntry(l, e)) throw bad("line " + std::to_string(line) + " is not three names apart by tabs");
    if (!PlainName(e.temporary) || !PlainName(e.target) || !(e.backup.empty() || PlainName(e.backup)))
      throw bad("line " + std::to_string(line) + " names a file outside its folder");
    if (!IsTemporaryName(e.temporary, e.target) || e.backup == e.target || e.backup == e.temporary)
      throw bad("line " + std::to_string(line) + " does not name a new file beside its target");
    if (entries.size() == kMaxEntries) throw bad("it holds more than " + std::to_string(kMaxEntries) + " files");
    // One set covers all three roles, so a name cannot be the backup of one entry and the target
    // of another, where one step would disturb the file of the other. Empty backups are skipped,
    // as several entries may have none.
    for (const std::string* name : {&e.temporary, &e.target, &e.backup})
      if (!name->empty() && !names.insert(*name).second)
        throw bad("line " + std::to_string(line) + " names " + *name + " a second time");
    entries.push_back(std::move(e));
  }
}

// An empty path, such as the parent path of a bare file name, stands for the current folder.
FolderChange::FolderChange(const fs::path& folder) : folder_(folder.empty() ? fs::path(".") : folder) {
  fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw FileError("open", folder_.string(), Reason());
}

FolderChange::~FolderChange() {
  if (fd_ >= 0) ::close(fd_);
}

void FolderChange::writeJournal(const std::vector<PendingReplace>& entries) {
  // The text is built first, so a name that JournalText refuses throws before any journal is
  // written.
  WriteFileAtomic(folder_ / kCommitJournalName, JournalText(entries));
}

bool FolderChange::makeBackup(const PendingReplace& entry) {
  if (entry.backup.empty() || KindOf(fd_, entry.backup) != 0 || KindOf(fd_, entry.target) == 0) return false;
  // The link gives the old file a second name. The later rename moves only the target name to the
  // new file, so the backup goes on naming the old one.
  if (::linkat(fd_, entry.target.c_str(), fd_, entry.backup.c_str(), 0) == 0) {
    backupsMade_.push_back(entry.backup);
    return true;
  }
  // The name was free at the check above but has been taken since; it is left alone like any
  // backup that was already there.
  if (errno == EEXIST) return false;
  if (!LinksUnsupported(errno))
    throw FileError("back up", (folder_ / entry.target).string(),
                    "the backup " + (folder_ / entry.backup).string() + " could not be made: " + Reason());
  CopyFileNew(folder_ / entry.target, folder_ / entry.backup);
  backupsMade_.push_back(entry.backup);
  return true;
}

// Once a target is replaced, its backup may be the last name of the old file, hence the call has
// to come before the first rename. Backups that were there already are not in the list and stay.
void FolderChange::removeBackupsMade() {
  for (const std::string& name : backupsMade_) ::unlinkat(fd_, name.c_str(), 0);
  backupsMade_.clear();
}

bool FolderChange::pending(const PendingReplace& entry) const {
  const mode_t kind = KindOf(fd_, entry.temporary);
  if (kind != 0 && kind != S_IFREG)
    throw FileError("use", (folder_ / entry.temporary).string(), "it is not an ordinary file, so not one this program wrote");
  return kind == S_IFREG;
}

HeldFile FolderChange::replace(const PendingReplace& entry) {
  // Opened before the rename, after which the name leads to the new file. O_NONBLOCK keeps a pipe
  // of that name from blocking the open. A failed open, as when there is no old file yet, does not
  // stop the rename.
  HeldFile old(::openat(fd_, entry.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (::renameat(fd_, entry.temporary.c_str(), fd_, entry.target.c_str()) != 0)
    throw FileError("replace", (folder_ / entry.target).string(), Reason());
  return old;
}

void FolderChange::sync() {
  if (::fsync(fd_) != 0) throw FileError("sync", folder_.string(), Reason());
}

void FolderChange::keepOld(const PendingReplace& entry) {
  const std::string keeping = KeepingName(entry.temporary);
  if (keeping.empty() || KindOf(fd_, entry.target) != S_IFREG) return;
  auto link = [&] { return ::linkat(fd_, entry.target.c_str(), fd_, keeping.c_str(), 0) == 0; };
  // Without links the old file gets no keeping name, and putBackOld then has only the backup to go
  // by.
  if (link() || LinksUnsupported(errno)) return;
  // The name of this very change, left by a try before that was cut short.
  if (errno == EEXIST && ::unlinkat(fd_, keeping.c_str(), 0) == 0 && (link() || LinksUnsupported(errno))) return;
  throw FileError("keep", (folder_ / entry.target).string(), "it cannot be linked to " + keeping + ": " + Reason());
}

void FolderChange::dropOld(const PendingReplace& entry) {
  const std::string keeping = KeepingName(entry.temporary);
  if (!keeping.empty() && KindOf(fd_, keeping) == S_IFREG) ::unlinkat(fd_, keeping.c_str(), 0);
}

FolderChange::Kept FolderChange::kept(const PendingReplace& entry) const {
  const std::string keeping = KeepingName(entry.temporary);
  struct stat target {}, old {};
  if (keeping.empty() || ::fstatat(fd_, keeping.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode))
    return Kept::None;
  // Same device and inode means the rename has not run. If both names lead to inode 10 the answer
  // is StillTheTarget; once the target leads to inode 11, or is missing, it is Replaced.
  const bool same = ::fstatat(fd_, entry.target.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
                    target.st_dev == old.st_dev && target.st_ino == old.st_ino;
  return same ? Kept::StillTheTarget : Kept::Replaced;
}

bool FolderChange::sameAsBackup(const PendingReplace& entry) const {
  return !entry.backup.empty() && SameFileOrBytes(folder_ / entry.target, folder_ / entry.backup);
}

bool FolderChange::putBackOld(const PendingReplace& entry) {
  const std::string keeping = KeepingName(entry.temporary);
  if (!keeping.empty() && KindOf(fd_, keeping) == S_IFREG) {
    // This uses up the keeping name. It needs a target that was really replaced: a rename between
    // two links of the same file does nothing and leaves both names.
    if (::renameat(fd_, keeping.c_str(), fd_, entry.target.c_str()) != 0)
      throw FileError("restore", (folder_ / entry.target).string(), Reason());
    return true;
  }
  if (entry.backup.empty() || KindOf(fd_, entry.backup) != S_IFREG) return false;
  // A link cannot be made over an existing name, so the backup is first linked or copied to a
  // temporary name and then renamed over the target. The target name is thus not missing in
  // between, and the backup stays.
  const std::string copy = TemporaryName(entry.target);
  ::unlinkat(fd_, copy.c_str(), 0);  // only our own name, left by nothing that still runs
  if (::linkat(fd_, entry.backup.c_str(), fd_, copy.c_str(), 0) != 0) {
    if (!LinksUnsupported(errno))
      throw FileError("restore", (folder_ / entry.target).string(),
                      "its backup " + entry.backup + " could not be linked: " + Reason());
    CopyFileNew(folder_ / entry.backup, folder_ / copy);
  }
  if (::renameat(fd_, copy.c_str(), fd_, entry.target.c_str()) != 0) {
    // Taken before the unlinkat below, which may change errno.
    const std::string why = Reason();
    ::unlinkat(fd_, copy.c_str(), 0);
    throw FileError("restore", (folder_ / entry.target).string(), why);
  }
  return true;
}

void FolderChange::removeTemporary(const PendingReplace& entry) { ::unlinkat(fd_, entry.temporary.c_str(), 0); }

void FolderChange::removeJournal() {
  // A journal that is already gone counts as removed.
  if (::unlinkat(fd_, kCommitJournalName, 0) != 0 && errno != ENOENT)
    throw FileError("remove", (folder_ / kCommitJournalName).string(), Reason());
}

namespace {

// Whether the target of each entry is still its old file. Its keeping
// name tells, where it has one. The old files get their keeping names one
// after another before the first rename: while some have them and none of
// those was replaced, the change was cut short before its renames, and the
// targets without one are old too. Otherwise a target without one is old
// when it is its backup (the same file or bytes).
std::vector<bool> StillOld(const FolderChange& change, const std::vector<PendingReplace>& entries) {
  // All entries are looked at before any is judged, since one replaced target changes the meaning
  // of the others. With StillTheTarget, None, None, all three are old; with Replaced, None, None,
  // the last two are compared with their backups.
  std::vector<FolderChange::Kept> kept;
  bool anyKept = false, renamesBegan = false;
  for (const PendingReplace& e : entries) {
    kept.push_back(change.kept(e));
    anyKept = anyKept || kept.back() != FolderChange::Kept::None;
    renamesBegan = renamesBegan || kept.back() == FolderChange::Kept::Replaced;
  }
  std::vector<bool> old;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept[i] != FolderChange::Kept::None) old.push_back(kept[i] == FolderChange::Kept::StillTheTarget);
    else old.push_back((anyKept && !renamesBegan) || change.sameAsBackup(entries[i]));
  }
  return old;
}

// The change cannot go forward when the new file of an entry is gone while
// its target is still the old file: it goes back instead, each replaced
// target getting its old file again.
void GoBack(FolderChange& change, const std::vector<PendingReplace>& entries, const std::vector<bool>& pending,
            const std::vector<bool>& old, CommitRecovery& out) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PendingReplace& e = entries[i];
    // A waiting new file proves that its rename has not run, so the target needs nothing. With one
    // entry waiting, one old without its new file and one replaced, the result is notReplaced 2,
    // one name in `lost`, and restored 1 if an old file is found.
    if (pending[i]) {
      change.removeTemporary(e);
      ++out.notReplaced;
    } else if (old[i]) {
      ++out.notReplaced;
      out.lost.push_back(e.target);
    } else if (change.putBackOld(e)) {
      ++out.restored;
    } else {
      out.stillNew.push_back(e.target);
    }
  }
}

}  // namespace

CommitRecovery RecoverCommitJournal(const fs::path& folder) {
  CommitRecovery out;
  const fs::path journal = folder / kCommitJournalName;
  struct stat st {};
  // lstat, so that a link under the journal's name is refused below and not followed.
  if (::lstat(journal.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return out;
    throw FileError("open", journal.string(), Reason());
  }
  if (!S_ISREG(st.st_mode))
    throw FileError("read", journal.string(), "it is " + FileKindText(st.st_mode) + ", not an ordinary file");
  out.found = true;
  const std::vector<PendingReplace> entries =
      ParseJournal(ReadFileBytes(journal, kMaxJournalBytes), journal.string());
  FolderChange change(folder);
  std::vector<bool> pending;
  for (const PendingReplace& e : entries) {
    out.targets.push_back(e.target);
    pending.push_back(change.pending(e));
  }
  // Worked out before any step below, because new backups and renames would change what the
  // keeping names and the comparison with the backups say.
  const std::vector<bool> old = StillOld(change, entries);
  bool newFileLost = false;
  // Without its new file, an entry is either done (the target is no longer old) or lost (it still
  // is). A single lost one turns the whole change back.
  for (std::size_t i = 0; i < entries.size(); ++i) newFileLost = newFileLost || (!pending[i] && old[i]);
  if (newFileLost) {
    out.wentBack = true;
    GoBack(change, entries, pending, old, out);
  } else {
    // Every new file was complete before the journal was written, so the
    // change goes forward: the backups first, as the commit makes them,
    // then the renames that had not run.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (pending[i]) out.backupsMade += change.makeBackup(entries[i]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!pending[i]) {
        ++out.alreadyDone;
        continue;
      }
      // The returned old file is dropped at once, so it is closed here.
      change.replace(entries[i]);
      ++out.completed;
    }
  }
  // The renames must be on disk before the journal goes; otherwise a power cut could leave a
  // half-done change with no journal to finish it from.
  change.sync();
  change.removeJournal();
  // After the journal, because a further try that finds a journal reads the keeping names to tell
  // old targets from replaced ones.
  for (const PendingReplace& e : entries) change.dropOld(e);
  change.sync();
  return out;
}

}  // namespace tessaret
