// Whole-file reads and crash-safe whole-file writes on native paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tessaret {

namespace fs = std::filesystem;

// Reads a whole file; FileError("open"/"read") on failure. The file is
// opened without blocking and read only when it is an ordinary file (a FIFO
// or a device is refused) of at most `maxBytes` (refused before reading).
std::vector<uint8_t> ReadFileBytes(const fs::path& path);
std::vector<uint8_t> ReadFileBytes(const fs::path& path, uint64_t maxBytes);
// "a folder", "a named pipe (FIFO)", ... for the file type bits of `mode`.
std::string FileKindText(unsigned mode);
// Whether two names are the same ordinary file, or ordinary files of the
// same bytes (compared in blocks); links are not followed.
bool SameFileOrBytes(const fs::path& a, const fs::path& b);
// What lies at `path`, not following a link: "" when nothing does, else
// FileKindText ("a symbolic link to nothing" for a broken link).
std::string WhatLiesAt(const fs::path& path);
// A whole file mapped for reading, for large inputs that are only read:
// no copy and no fresh memory. FileError as ReadFileBytes.
class MappedFile {
 public:
  static MappedFile Open(const fs::path& path);
  MappedFile(MappedFile&& o) noexcept;
  MappedFile& operator=(MappedFile&& o) noexcept;
  ~MappedFile();
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile() = default;
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Size of a file; FileError("open") when it cannot be read.
uint64_t FileSizeOf(const fs::path& path);

// Writes a complete new file beside `path` (CreateFileBeside), flushes it to
// disk and renames it into place, so that `path` is always either the old
// file or the complete new one. A failure leaves `path` as it was.
void WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes);
void WriteFileAtomic(const fs::path& path, const std::string& text);
// The same without flushing to disk: a process stopped at any point leaves
// the old file or the complete new one, but a machine that goes down may
// leave either, or a shorter one. For results whose record holds their
// hash, so that such a file is found and made again.
void WriteFileReplacing(const fs::path& path, std::span<const uint8_t> bytes);
void WriteFileReplacing(const fs::path& path, const std::string& text);

// Creates the new file beside `target` that a whole-file write fills:
// ".tessaret-new-<pid>-NAME", or ".tessaret-new-<pid>.<k>-NAME" when that
// name is taken. The
// name is always made new (O_EXCL, O_NOFOLLOW): whatever lies there, a link
// above all, is neither followed nor replaced. Returns the open descriptor;
// FileError("create") with the reason.
int CreateFileBeside(const fs::path& target, unsigned mode, fs::path& temporary);
// The first of those names for `target` (a file name) in this process.
std::string TemporaryName(const std::string& target);
// The name under which a change keeps the old file that the new file of
// name `temporary` replaces (".tessaret-old-<pid>-NAME"); empty for a name
// of older versions, whose changes keep none. The sweep of leftovers takes
// such names too.
std::string KeepingName(const std::string& temporary);
// Whether `name` is such a name, beside `target` when that is given (with
// a target, the "NAME.tmp-<pid>" form of older versions counts too).
bool IsTemporaryName(const std::string& name, const std::string& target = {});
// Removes from `folder` the new files of whole-file writes that a killed
// run left: ordinary files of those names whose process no longer runs,
// and, for each name of `olderTargets`, the "NAME.tmp-<pid>" files of older
// versions. Links, folders and other names are left alone, and so is a
// folder that holds a change journal (its files are still needed). Returns
// the names removed.
std::vector<std::string> RemoveLeftoverFiles(const fs::path& folder, const std::vector<std::string>& olderTargets = {});
// Copies `from` to the new name `to`, complete and flushed or not at all,
// with the permission bits of `from`; an existing `to` is never replaced.
// FileError("copy") with the system's reason.
void CopyFileNew(const fs::path& from, const fs::path& to);

// An open file, closed when dropped.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(int fd) : fd_(fd) {}
  HeldFile(HeldFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  HeldFile& operator=(HeldFile&& o) noexcept;
  ~HeldFile();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// WriteFileAtomic in two steps, so that the flush of one file can overlap
// the making of the next: the new file is written beside `path`
// (CreateFileBeside), then commit() flushes it to disk and renames it into
// place. Until commit() `path` is untouched; a NewFileBeside dropped without
// commit() removes its new file. An empty one (default-made) commits nothing.
class NewFileBeside {
 public:
  NewFileBeside() = default;
  explicit NewFileBeside(const fs::path& path);  // FileError("create")
  NewFileBeside(NewFileBeside&& o) noexcept;
  NewFileBeside& operator=(NewFileBeside&& o) noexcept;
  ~NewFileBeside();

  bool empty() const { return fd_ < 0; }
  const fs::path& path() const { return path_; }
  const fs::path& temporary() const { return temporary_; }
  // Gives the new file its final size at once, its blocks allocated, so
  // that writes from several threads need not extend it one by one. A file
  // system that cannot do so leaves the file as it is.
  void reserve(uint64_t size) const;
  // Writes `bytes` at `offset` of the new file and starts writing them out
  // to disk. May be called from several threads at once for different
  // ranges. FileError("write").
  void writeAt(uint64_t offset, std::span<const uint8_t> bytes) const;
  // Flushes the new file, renames it over `path` and makes the rename
  // durable; afterwards the object is empty. On failure the new file is
  // removed and `path` stays as it was.
  void commit();
  // The first step of commit(): the new file's bytes flushed to disk.
  // FileError("write"); the new file stays for discard().
  void flush();
  // commit(), keeping the file it replaced open until the result is
  // dropped: the blocks of a large file are freed at its last close, which
  // can take as long as a flush and need not hold up what comes next.
  HeldFile commitHoldingTheOld();
  // Flushes and closes the new file and hands it over, complete, for a
  // rename by the caller; afterwards the object is empty. On failure the new
  // file is removed.
  void closeComplete();
  // Removes the new file; `path` stays as it was.
  void discard();

 private:
  fs::path path_, temporary_;
  int fd_ = -1;
  bool flushed_ = false;
};

// A failure inside the renames of a CommitQueue: some files are new, the
// rest old; the journal stays, and the next RecoverCommitJournal of the
// folder puts the rest in place.
class CommitInterrupted : public FileError {
 public:
  using FileError::FileError;
};

// Replaces a set of files of one folder all together. Each file's flush
// starts as soon as it is added; finish() waits for them all, writes the
// change journal (commit_journal.h), gives each old file its backup name
// where one is asked for, renames the new files over the old ones in the
// order they were added, and removes the journal. A failure before the
// first rename (a write, a flush, a backup) leaves every old file as it was
// and removes the new files and the backups made; a kill or a failure
// between the renames is completed by the next recovery of the folder.
// Dropping the queue without finish() changes nothing.
class CommitQueue {
 public:
  CommitQueue();
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // `backupName`: a name in the same folder for the file that `file`
  // replaces, given to it unless a file of that name exists. Every file
  // must lie in the folder of the first (std::invalid_argument).
  void add(NewFileBeside file, const std::string& backupName = {});
  // Puts every file in place; FileError before the first rename,
  // CommitInterrupted after it.
  void finish();
  // How many backups finish() made.
  int backupsMade() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Text files: lines written with CR LF after every line; read with CR LF,
// LF or CR as line ends.
std::vector<std::string> ReadLines(const fs::path& path);
// A text file from outside (a settings file): at most `maxBytes`, refused
// before reading when larger or not an ordinary file (ReadFileBytes), a
// leading UTF-8 byte-order mark dropped.
std::vector<std::string> ReadTextFileLines(const fs::path& path, uint64_t maxBytes);
std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);
void WriteLines(const fs::path& path, const std::vector<std::string>& lines);

// Little-endian access to byte buffers.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF64(uint8_t* p, double v);
double GetF64(const uint8_t* p);
void PutF32(uint8_t* p, float v);
float GetF32(const uint8_t* p);

// Appends little-endian values to a growing buffer.
class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) { append(&v, 2); }
  void i16(int16_t v) { append(&v, 2); }
  void u32(uint32_t v) { append(&v, 4); }
  void i32(int32_t v) { append(&v, 4); }
  void f32(float v) { append(&v, 4); }
  void f64(double v) { append(&v, 8); }
  void raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  void append(const void* p, std::size_t n) {  // host is little-endian (x86-64, aarch64)
    auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace tessaret
