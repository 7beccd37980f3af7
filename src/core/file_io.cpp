/*
 * Reads whole files, and writes whole files so that a name shows either its old content or the
 * complete new one. The writers fill a new file in the target's folder (CreateFileBeside) and then
 * rename it into place; the durable ones flush it before the rename and sync the folder after.
 * NewFileBeside owns such a file while its descriptor is open. CommitQueue extends this to several
 * files: flushes run in the background from add() on, and finish() writes a journal before the
 * first rename so that a change cut short can be completed. The process number in a temporary name
 * lets RemoveLeftoverFiles spare files still being written.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <future>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/background_close.h"
#include "core/commit_journal.h"
#include "core/errors.h"

namespace tessaret {

namespace {

// Reads errno, so it must run before any clean-up call (close, unlink) that could overwrite it;
// failure paths that clean up first store its text.
std::string Reason() { return std::strerror(errno); }

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path) { return ReadFileBytes(path, UINT64_MAX); }

// Type and size come from the open descriptor rather than from the name, so they describe the very
// file that is read, even if the name is given to another file meanwhile.
std::vector<uint8_t> ReadFileBytes(const fs::path& path, uint64_t maxBytes) {
  // Without blocking: a FIFO or a device at the name must not hold the run up.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) throw FileError("open", path.string(), Reason());
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError("open", path.string(), Reason());
  if (!S_ISREG(st.st_mode)) throw FileError("read", path.string(), "it is " + FileKindText(st.st_mode) + ", not an ordinary file");
  // The limit is inclusive: with maxBytes 100, a file of 100 bytes is read and one of 101 is
  // refused before any memory is taken for it.
  if (uint64_t(st.st_size) > maxBytes)
    throw FileError("read", path.string(),
                    "it holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                        " such a file can have");
  const off_t size = st.st_size;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("read", path.string(), Reason());
    // The file became shorter after fstat. What was read is kept, and the resize below cuts off
    // the zero bytes that were never filled. Growth after fstat is not read at all.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

// Goes from the cheapest test to the dearest: type, identity, size, and only then the bytes. A
// name that cannot be examined or opened counts as different.
bool SameFileOrBytes(const fs::path& a, const fs::path& b) {
  struct stat x {}, y {};
  if (::lstat(a.c_str(), &x) != 0 || ::lstat(b.c_str(), &y) != 0 || !S_ISREG(x.st_mode) || !S_ISREG(y.st_mode))
    return false;
  // Device and inode together identify a file, so two hard links to it match here without a read.
  if (x.st_dev == y.st_dev && x.st_ino == y.st_ino) return true;
  if (x.st_size != y.st_size) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  // A short last read sets eof and fail, which ends the loop, but only after its bytes were
  // compared through gcount(). For two files of 2.5 MiB the third pass compares half a block; for
  // exactly 1 MiB the second pass compares 0 bytes, which count as equal.
  while (fa && fb) {
    fa.read(ba.data(), std::streamsize(ba.size()));
    fb.read(bb.data(), std::streamsize(bb.size()));
    if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), std::size_t(fa.gcount())) != 0) return false;
  }
  // A failed open or a read error also ends the loop, but without eof, so the files are then not
  // reported as equal.
  return fa.eof() && fb.eof();
}

std::string WhatLiesAt(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  struct stat target {};
  // stat() follows the link that lstat() found, so its failure means that the target cannot be
  // reached.
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) != 0) return "a symbolic link to nothing";
  return FileKindText(st.st_mode);
}

std::string FileKindText(unsigned mode) {
  // S_IFMT keeps only the type bits, so a full st_mode with its permissions can be passed in.
  switch (mode & S_IFMT) {
    case S_IFREG: return "an ordinary file";
    case S_IFDIR: return "a folder";
    case S_IFLNK: return "a symbolic link";
    case S_IFIFO: return "a named pipe (FIFO)";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    default: return "something other than a file";
  }
}

MappedFile MappedFile::Open(const fs::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) throw FileError("open", path.string(), Reason());
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError("open", path.string(), Reason());
  if (!S_ISREG(st.st_mode)) throw FileError("read", path.string(), "it is " + FileKindText(st.st_mode) + ", not an ordinary file");
  MappedFile m;
  // mmap refuses a length of 0, so an empty file is represented by a null pointer and size 0, and
  // bytes() gives an empty span.
  if (st.st_size == 0) return m;
  // The mapping stays valid after the descriptor is closed, so `f` may go at the return.
  // MAP_POPULATE reads the pages in now rather than one fault at a time on first use.
  void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.fd, 0);
  if (p == MAP_FAILED) throw FileError("read", path.string(), Reason());
  m.data_ = static_cast<const uint8_t*>(p);
  m.size_ = std::size_t(st.st_size);
  return m;
}

// The members start as null and 0, so the assignment finds no mapping of its own to release.
MappedFile::MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  if (this == &o) return *this;
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  // Leaves `o` without a mapping, so that its destructor does not unmap what this object now owns.
  data_ = std::exchange(o.data_, nullptr);
  size_ = std::exchange(o.size_, 0);
  return *this;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

uint64_t FileSizeOf(const fs::path& path) {
  // The error_code form does not throw filesystem_error, so callers meet a failure as FileError,
  // as in the other reads.
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw FileError("open", path.string(), ec.message());
  return size;
}

// If writeAt() throws, the destructor of `file` removes the unfinished new file and `path` is
// untouched.
void WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  NewFileBeside file(path);
  file.writeAt(0, bytes);
  file.commit();
}

namespace {

// New files are named ".tessaret-new-<pid>-NAME" (".tessaret-new-<pid>.<k>-NAME"
// when that is taken): hidden, and a form that no file of the player's has,
// so that the sweep of leftovers can never take one of them.
constexpr std::string_view kTemporaryPrefix = ".tessaret-new-";
// While a change of several files runs, each old file also bears the name
// of its new file with this prefix instead ("keeping name"), so that a
// change whose new files are lost can still be undone.
constexpr std::string_view kKeptOldPrefix = ".tessaret-old-";
// Older versions wrote "NAME.tmp-<pid>" (or "NAME.tmp-<pid>-<k>"); such
// names are still read in journals and swept for the names given.
constexpr std::string_view kOlderTemporaryMark = ".tmp-";
constexpr int kTemporaryTries = 100;

// Nine digits at most: 999999999 fits a long of 32 bits, so the std::stol calls that follow this
// check cannot overflow.
bool Digits(std::string_view d) {
  return !d.empty() && d.size() <= 9 && d.find_first_not_of("0123456789") == std::string_view::npos;
}

// For target "a.dat" and pid 412, k = 0 gives ".tessaret-new-412-a.dat" and k = 3 gives
// ".tessaret-new-412.3-a.dat". TemporaryOwner takes the same form apart, so the two must change
// together.
std::string TemporaryNameFor(const std::string& target, long pid, int k) {
  std::string name(kTemporaryPrefix);
  name += std::to_string(pid);
  if (k != 0) name.append(".").append(std::to_string(k));
  return name.append("-").append(target);
}

// The process number in a name made by CreateFileBeside (for `target`, or
// any name when it is empty), or in a keeping name of it when `prefix`
// says; 0 when the name is not one of them.
long TemporaryOwner(const std::string& name, const std::string& target, std::string_view prefix = kTemporaryPrefix) {
  std::string_view rest(name);
  if (rest.substr(0, prefix.size()) != prefix) return 0;
  rest.remove_prefix(prefix.size());
  // The first dash ends the number part, since that part holds only digits and a dot; later dashes
  // belong to the target. ".tessaret-new-412.3-my-map.txt" splits into "412.3" and "my-map.txt".
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  const std::string_view number = rest.substr(0, dash), base = rest.substr(dash + 1);
  if (!target.empty() && base != target) return 0;
  const std::size_t dot = number.find('.');
  const std::string_view pid = number.substr(0, dot);
  // Both the process number and, after a dot, the try number must be plain digits: "412." and
  // "412.x" are refused. A process number of 0 also comes out as "not one of them".
  if (!Digits(pid) || (dot != std::string_view::npos && !Digits(number.substr(dot + 1)))) return 0;
  return std::stol(std::string(pid));
}

// The same for the names of older versions, "TARGET.tmp-<pid>[-<k>]".
long OlderTemporaryOwner(const std::string& name, const std::string& target) {
  // The last mark counts, because the target's own name may contain ".tmp-" as well.
  const std::size_t mark = name.rfind(kOlderTemporaryMark);
  if (mark == std::string::npos || mark == 0 || name.compare(0, mark, target) != 0 || target.size() != mark) return 0;
  const std::string_view tail = std::string_view(name).substr(mark + kOlderTemporaryMark.size());
  const std::size_t dash = tail.find('-');
  const std::string_view pid = tail.substr(0, dash), extra = dash == std::string_view::npos ? "" : tail.substr(dash + 1);
  if (!Digits(pid) || (dash != std::string_view::npos && !Digits(extra))) return 0;
  return std::stol(std::string(pid));
}

// Signal 0 sends nothing and only tests for the process. Any error but ESRCH, such as EPERM for a
// process of another user, counts as running, so its files are kept.
bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// A rename changes the folder's entries, not the file, so it is the folder that must be synced.
// Done as far as possible: a folder that cannot be opened or synced raises no error here. A bare
// file name has an empty parent and means the current folder.
void SyncFolderOf(const fs::path& path) {
  Fd dir{::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
}

// rename() that never replaces an existing `to`.
bool PlaceNew(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean that the file system or the kernel lacks RENAME_NOREPLACE; only then is
  // the name checked by hand. Any other error, EEXIST among them, is the answer itself and stays
  // in errno for the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    // lstat succeeded and left no error of its own, so errno is set for the caller's Reason().
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Test hook: with TESSARET_TEST_KILL_AFTER_RENAMES=k in the environment a
// CommitQueue kills its own process after k of its renames, so that tests
// can cut a change short at a known point. -1 without it.
int KillAfterRenames() {
  const char* v = std::getenv("TESSARET_TEST_KILL_AFTER_RENAMES");
  // Only a value that starts with a digit switches the hook on; 0 is valid and kills before the
  // first rename.
  if (v == nullptr || *v < '0' || *v > '9') return -1;
  return std::atoi(v);
}

}  // namespace

// On success the caller owns both the descriptor and the name in `temporary`, and must rename or
// unlink that name. On failure `temporary` is left empty, so no clean-up can hit a file that
// belongs to someone else.
int CreateFileBeside(const fs::path& target, unsigned mode, fs::path& temporary) {
  const std::string name = target.filename().string();
  for (int k = 0; k < kTemporaryTries; ++k) {
    // The same folder means the same file system, which rename() needs to put the file in place in
    // one step.
    temporary = target.parent_path() / TemporaryNameFor(name, ::getpid(), k);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    // Only a name already taken is worth another try; a missing folder or a full disk would fail
    // for every k.
    if (errno != EEXIST) {
      const std::string why = Reason();
      temporary.clear();
      throw FileError("create", target.string(), why);
    }
  }
  temporary.clear();
  throw FileError("create", target.string(), "every name for its new file beside it is taken");
}

std::string TemporaryName(const std::string& target) { return TemporaryNameFor(target, ::getpid(), 0); }

// Swaps only the prefix and keeps process number, try number and target:
// ".tessaret-new-412.3-a.dat" becomes ".tessaret-old-412.3-a.dat". The pair can thus be matched by
// name alone, and TemporaryOwner reads both.
std::string KeepingName(const std::string& temporary) {
  if (TemporaryOwner(temporary, {}) == 0) return {};
  return std::string(kKeptOldPrefix) + temporary.substr(kTemporaryPrefix.size());
}

bool IsTemporaryName(const std::string& name, const std::string& target) {
  return TemporaryOwner(name, target) != 0 || (!target.empty() && OlderTemporaryOwner(name, target) != 0);
}

std::vector<std::string> RemoveLeftoverFiles(const fs::path& folder, const std::vector<std::string>& olderTargets) {
  std::vector<std::string> removed;
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return removed;
  struct stat st {};
  if (::fstatat(dir.fd, kCommitJournalName, &st, AT_SYMLINK_NOFOLLOW) == 0) return removed;
  std::error_code ec;
  // The names are gathered before anything is removed, so the folder does not change while it is
  // being listed.
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  auto owner = [&](const std::string& name) {
    if (const long pid = TemporaryOwner(name, {})) return pid;
    if (const long pid = TemporaryOwner(name, {}, kKeptOldPrefix)) return pid;
    for (const std::string& target : olderTargets)
      if (const long pid = OlderTemporaryOwner(name, target)) return pid;
    // A long like the other returns, since the lambda's return type is deduced and all of them
    // must agree.
    return 0L;
  };
  for (const std::string& name : names) {
    const long pid = owner(name);
    // This process runs too, so its own unfinished files are spared along with those of other live
    // runs.
    if (pid == 0 || ProcessRuns(pid)) continue;
    if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dir.fd, name.c_str(), 0) == 0) removed.push_back(name);
  }
  return removed;
}

// Writes the copy under a temporary name and gives it the name `to` only once it is complete and
// flushed. Every failure after CreateFileBeside goes through failRemoving, which unlinks the
// temporary file.
void CopyFileNew(const fs::path& from, const fs::path& to) {
  auto fail = [&](const std::string& why) { return FileError("copy", from.string(), "the copy " + to.string() + " could not be made: " + why); };
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) throw FileError("copy", from.string(), Reason());
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) throw FileError("copy", from.string(), Reason());
  if (!S_ISREG(st.st_mode)) throw FileError("copy", from.string(), "it is not an ordinary file");
  fs::path temporary;
  Fd out{CreateFileBeside(to, st.st_mode & 07777, temporary)};
  // The caller builds `why` before the body runs, so Reason() still sees the errno of the failed
  // call and not that of unlink.
  auto failRemoving = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    return fail(why);
  };
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failRemoving(Reason());
    if (n == 0) break;
    // write() may take fewer bytes than asked, so the block is continued from `done` until all n
    // bytes are out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buffer.data() + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw failRemoving(w < 0 ? Reason() : "nothing was written");
      done += w;
    }
  }
  // open() applied the umask to the mode, so the permission bits are set again here, in full.
  if (::fchmod(out.fd, st.st_mode & 07777) != 0 || ::fsync(out.fd) != 0) throw failRemoving(Reason());
  // The exchange empties `out` first, so its destructor does not close the same number a second
  // time. The result is checked because some file systems report a failed write only at the close.
  if (::close(std::exchange(out.fd, -1)) != 0) throw failRemoving(Reason());
  if (!PlaceNew(temporary, to)) throw failRemoving(Reason());
  SyncFolderOf(to);
}

NewFileBeside::NewFileBeside(const fs::path& path) : path_(path) { fd_ = CreateFileBeside(path, 0644, temporary_); }

NewFileBeside::NewFileBeside(NewFileBeside&& o) noexcept { *this = std::move(o); }

// Discards the unfinished file this object held, then takes over the other's. Setting o.fd_ to -1
// leaves `o` empty, so its destructor does not unlink the file that has moved.
NewFileBeside& NewFileBeside::operator=(NewFileBeside&& o) noexcept {
  if (this == &o) return *this;
  discard();
  path_ = std::move(o.path_);
  temporary_ = std::move(o.temporary_);
  fd_ = std::exchange(o.fd_, -1);
  flushed_ = o.flushed_;
  return *this;
}

NewFileBeside::~NewFileBeside() { discard(); }

void NewFileBeside::discard() {
  // An open descriptor is the mark of ownership. After closeComplete() it is -1, so neither this
  // nor the destructor touches the finished file, which then belongs to the caller.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

void NewFileBeside::reserve(uint64_t size) const {
  // fallocate refuses a length of 0, hence the test. The result is dropped because the space is
  // only a help: writeAt() extends the file where needed and reports a full disk itself.
  if (fd_ >= 0 && size > 0) (void)::fallocate(fd_, 0, 0, off_t(size));
}

// pwrite takes its offset with each call and moves no shared file position, which is what lets
// threads write different ranges at once. All writes must be done before flush(): flushed_ is not
// reset here, so later bytes would not be flushed again.
void NewFileBeside::writeAt(uint64_t offset, std::span<const uint8_t> bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw FileError("write", path_.string(), n < 0 ? Reason() : "nothing was written");
    done += static_cast<std::size_t>(n);
  }
  // The disk starts on these bytes now rather than at the flush; a failure
  // here shows again at the flush, where it counts.
  if (!bytes.empty()) ::sync_file_range(fd_, off_t(offset), off_t(bytes.size()), SYNC_FILE_RANGE_WRITE);
}

HeldFile& HeldFile::operator=(HeldFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The HeldFile returned is dropped at once, so the old file is closed before commit() returns.
void NewFileBeside::commit() { commitHoldingTheOld(); }

void NewFileBeside::flush() {
  // fsync rather than fdatasync: for a new file both write out its data,
  // size and blocks, and they measure the same.
  if (fd_ < 0 || flushed_) return;
  if (::fsync(fd_) != 0) throw FileError("write", path_.string(), Reason());
  // Set only after success. CommitQueue flushes on a background thread, and closeComplete() then
  // calls flush() again, which returns at once because of this flag.
  flushed_ = true;
}

// Leaves temporary_ and path_ filled in, since the caller needs both for the rename, while fd_
// becomes -1 on every way out.
void NewFileBeside::closeComplete() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    discard();
    throw;
  }
  if (::close(std::exchange(fd_, -1)) != 0) {
    const std::string why = Reason();
    ::unlink(temporary_.c_str());
    throw FileError("close", path_.string(), why);
  }
}

// The order carries the guarantee: the bytes are flushed before the rename, so the name never
// leads to a file not yet on disk, and the folder is synced after it.
HeldFile NewFileBeside::commitHoldingTheOld() {
  if (fd_ < 0) return {};
  closeComplete();
  // Opened before the rename, since afterwards the name leads to the new file. A failure is not an
  // error: the result then simply holds nothing.
  HeldFile old(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));  // -1 when there is none
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const std::string why = Reason();
    ::unlink(temporary_.c_str());
    throw FileError("replace", path_.string(), why);
  }
  // Make the rename itself durable.
  SyncFolderOf(path_);
  return old;
}

struct CommitQueue::State {
  // A file and its flush, which runs from the moment the file is added. The
  // flush is declared last so that it is waited for before the file goes.
  struct Entry {
    std::unique_ptr<NewFileBeside> file;
    std::string backup;
    // A future from std::async waits for its task when destroyed, so dropping the queue without
    // finish() first lets each flush end and then removes the new file.
    std::future<void> flushed;
  };
  std::vector<Entry> entries;
  fs::path folder;
  int backupsMade = 0;

  // Waits for every flush; the first failure, after all have ended.
  void waitForFlushes() {
    std::exception_ptr failure;
    for (Entry& e : entries) try {
        // get() rethrows what flush() threw on its thread. It also uses the future up, so this
        // runs once for a given set of entries.
        e.flushed.get();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    if (failure) std::rethrow_exception(failure);
  }

  // Runs in fixed stages: flush, close, journal, backups and keeping names, renames, journal
  // removed. Up to the first rename a failure is undone here; from the first rename on it is
  // reported as CommitInterrupted and the journal is left for the recovery.
  void commit() {
    waitForFlushes();
    // Once closed, the new files belong to the plan: removed on a failure
    // before the first rename, left for the recovery after it.
    std::vector<PendingReplace> plan;
    // Doubles as the index of the first plan entry not yet in place, so removeNewFiles never
    // reaches a name already renamed.
    std::size_t renamed = 0;
    auto removeNewFiles = [&] {
      for (std::size_t i = renamed; i < plan.size(); ++i) ::unlink((folder / plan[i].temporary).c_str());
    };
    try {
      // If the third of five files fails to close, removeNewFiles unlinks the first two from the
      // plan, closeComplete() has removed the third itself, and the last two are still owned by
      // their entries, which remove them when the queue is dropped.
      for (Entry& e : entries) {
        e.file->closeComplete();
        plan.push_back({e.file->temporary().filename().string(), e.file->path().filename().string(), e.backup});
      }
    } catch (...) {
      removeNewFiles();
      throw;
    }
    const int killAfter = KillAfterRenames();
    auto hook = [&] {
      if (killAfter >= 0 && renamed == std::size_t(killAfter)) ::kill(::getpid(), SIGKILL);
    };
    // Optional so that the change can be made inside the try, with its failures cleaned up, and
    // still live on for the stages below.
    std::optional<FolderChange> change;
    try {
      change.emplace(folder);
      change->writeJournal(plan);
    } catch (...) {
      removeNewFiles();
      throw;
    }
    try {
      for (const PendingReplace& p : plan) backupsMade += change->makeBackup(p);
      for (const PendingReplace& p : plan) change->keepOld(p);
    } catch (...) {
      // Covers the whole plan, also the files that keepOld had not reached. The journal goes last,
      // so a kill during this undoing still finds it in the folder.
      for (const PendingReplace& p : plan) change->dropOld(p);
      change->removeBackupsMade();
      removeNewFiles();
      change->removeJournal();
      throw;
    }
    hook();
    // The replaced files are let go after the last rename: freeing their
    // blocks would hold up the renames that follow.
    std::vector<HeldFile> replaced;
    for (const PendingReplace& p : plan) {
      try {
        replaced.push_back(change->replace(p));
      } catch (const FileError& e) {
        // Nothing is undone here: the journal and the remaining new files are what the recovery
        // works from. If the third of five renames fails, the message says that 2 of the 5 are in
        // place.
        throw CommitInterrupted(e.action(), e.path(),
                                e.reason() + "; " + std::to_string(renamed) + " of the " + std::to_string(plan.size()) +
                                    " new files are in place, and the next start puts the others in place");
      }
      ++renamed;
      hook();
    }
    // Every new file is in place now: a failure from here on must not be
    // reported as a change that did not happen.
    try {
      // The sync comes before the journal is removed, so the journal is there until the renames
      // have been synced.
      change->sync();
      change->removeJournal();
    } catch (const FileError& e) {
      CloseInBackground(std::move(replaced));
      throw CommitInterrupted(e.action(), e.path(),
                              e.reason() + "; all " + std::to_string(plan.size()) +
                                  " new files are in place, and the next start checks them and removes the journal");
    }
    // The keeping names go while the replaced files are still open, so that
    // their blocks are freed at the close in the background, not here.
    for (const PendingReplace& p : plan) change->dropOld(p);
    CloseInBackground(std::move(replaced));
  }
};

CommitQueue::CommitQueue() : state_(std::make_unique<State>()) {}

CommitQueue::~CommitQueue() = default;

void CommitQueue::add(NewFileBeside file, const std::string& backupName) {
  if (file.empty()) return;
  const fs::path folder = file.path().parent_path();
  // The first file fixes the folder for the set. Paths are compared as written, so "maps" and
  // "./maps" count as different folders. A refused file is dropped with its new file removed.
  if (state_->entries.empty()) state_->folder = folder;
  else if (folder != state_->folder)
    throw std::invalid_argument("a CommitQueue replaces files of one folder: " + file.path().string());
  // Kept on the heap so that its address holds while `entries` grows and moves its elements; the
  // flush thread uses that address through `flushing`.
  auto owned = std::make_unique<NewFileBeside>(std::move(file));
  NewFileBeside* flushing = owned.get();
  state_->entries.push_back(
      {std::move(owned), backupName, std::async(std::launch::async, [flushing] { flushing->flush(); })});
}

void CommitQueue::finish() {
  if (state_->entries.empty()) return;
  state_->commit();
  // Reached only on success. The queue can then take a new set, whose first file fixes the folder
  // anew, while backupsMade goes on counting.
  state_->entries.clear();
}

int CommitQueue::backupsMade() const { return state_->backupsMade; }

void WriteFileReplacing(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::path temporary;
  const int fd = CreateFileBeside(path, 0644, temporary);
  // Takes the errno text before close and unlink can change it, so it must be called directly
  // after the failed call.
  const auto fail = [&](const char* what) {
    const std::string why = Reason();
    ::close(fd);
    ::unlink(temporary.c_str());
    return FileError(what, path.string(), why);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw fail("write");
    done += std::size_t(w);
  }
  // Does not use fail(), which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const std::string why = Reason();
    ::unlink(temporary.c_str());
    throw FileError("close", path.string(), why);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = Reason();
    ::unlink(temporary.c_str());
    throw FileError("replace", path.string(), why);
  }
}

void WriteFileReplacing(const fs::path& path, const std::string& text) {
  WriteFileReplacing(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void WriteFileAtomic(const fs::path& path, const std::string& text) {
  WriteFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Ends a line at CR, LF or CR LF, and adds a last line without an end only if it is not empty.
// "a\r\n\nb" gives "a", "", "b"; "a\n" gives just "a".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      // A moved-from string may hold anything, so it is cleared before the next line is gathered.
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  const auto bytes = ReadFileBytes(path);
  return SplitLines(std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> ReadTextFileLines(const fs::path& path, uint64_t maxBytes) {
  const auto bytes = ReadFileBytes(path, maxBytes);
  std::string text(bytes.begin(), bytes.end());
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the whole text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return SplitLines(text);
}

// SplitLines gives the same lines back as long as none contains CR or LF: "a" and "" become
// "a\r\n\r\n" and return as two lines. No lines give an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) { WriteFileAtomic(path, JoinLines(lines)); }

// memcpy lets `p` lie at any alignment, but all 8 bytes (4 for the F32 pair) must be there. The
// bytes are in the host's order.
void PutF64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }
double GetF64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
float GetF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace tessaret
