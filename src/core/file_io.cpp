#include "core/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace tessaret {

namespace {

std::string Reason() { return std::strerror(errno); }

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) throw FileError("open", path.string(), Reason());
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError("open", path.string(), Reason());
  if (!S_ISREG(st.st_mode)) throw FileError("read", path.string(), "it is not an ordinary file");
  const off_t size = st.st_size;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("read", path.string(), Reason());
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

MappedFile MappedFile::Open(const fs::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) throw FileError("open", path.string(), Reason());
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError("open", path.string(), Reason());
  if (!S_ISREG(st.st_mode)) throw FileError("read", path.string(), "it is not an ordinary file");
  MappedFile m;
  if (st.st_size == 0) return m;
  void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.fd, 0);
  if (p == MAP_FAILED) throw FileError("read", path.string(), Reason());
  m.data_ = static_cast<const uint8_t*>(p);
  m.size_ = std::size_t(st.st_size);
  return m;
}

MappedFile::MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  if (this == &o) return *this;
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = std::exchange(o.data_, nullptr);
  size_ = std::exchange(o.size_, 0);
  return *this;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

uint64_t FileSizeOf(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw FileError("open", path.string(), ec.message());
  return size;
}

void WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  NewFileBeside file(path);
  file.writeAt(0, bytes);
  file.commit();
}

NewFileBeside::NewFileBeside(const fs::path& path) : path_(path), temporary_(path) {
  temporary_ += ".tmp-" + std::to_string(::getpid());
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw FileError("create", path.string(), Reason());
}

NewFileBeside::NewFileBeside(NewFileBeside&& o) noexcept { *this = std::move(o); }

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
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

void NewFileBeside::reserve(uint64_t size) const {
  if (fd_ >= 0 && size > 0) (void)::fallocate(fd_, 0, 0, off_t(size));
}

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

void NewFileBeside::commit() { commitHoldingTheOld(); }

void NewFileBeside::flush() {
  // fsync rather than fdatasync: for a new file both write out its data,
  // size and blocks, and they measure the same.
  if (fd_ < 0 || flushed_) return;
  if (::fsync(fd_) != 0) throw FileError("write", path_.string(), Reason());
  flushed_ = true;
}

HeldFile NewFileBeside::commitHoldingTheOld() {
  if (fd_ < 0) return {};
  try {
    flush();
  } catch (...) {
    discard();
    throw;
  }
  auto failClosed = [&](const char* action) {
    const std::string why = Reason();
    ::unlink(temporary_.c_str());
    throw FileError(action, path_.string(), why);
  };
  if (::close(std::exchange(fd_, -1)) != 0) failClosed("close");
  HeldFile old(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));  // -1 when there is none
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) failClosed("replace");
  // Make the rename itself durable.
  Fd dir{::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return old;
}

struct CommitQueue::State {
  // A file and its flush, which runs from the moment the file is added.
  struct Entry {
    std::unique_ptr<NewFileBeside> file;
    std::future<void> flushed;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Entry> waiting;
  bool committing = false;
  bool closing = false;
  std::exception_ptr failure;
  // Each replaced file is let go on a thread of its own while the next
  // file is committed.
  std::vector<std::jthread> releases;
  std::jthread worker;

  void run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [&] { return !waiting.empty() || closing; });
      if (waiting.empty()) return;
      Entry entry = std::move(waiting.front());
      waiting.pop_front();
      committing = true;
      const bool failedBefore = bool(failure);
      hold.unlock();
      std::exception_ptr error;
      try {
        entry.flushed.get();  // the file is not touched while its flush runs
        if (failedBefore) entry.file->discard();
        else releases.emplace_back([old = entry.file->commitHoldingTheOld()] {});
      } catch (...) {
        error = std::current_exception();
      }
      hold.lock();
      if (error && !failure) failure = error;
      committing = false;
      changed.notify_all();
    }
  }
};

CommitQueue::CommitQueue() : state_(std::make_unique<State>()) {
  state_->worker = std::jthread([s = state_.get()] { s->run(); });
}

CommitQueue::~CommitQueue() {
  {
    const std::lock_guard<std::mutex> hold(state_->lock);
    state_->closing = true;
  }
  state_->changed.notify_all();
  state_->worker.join();
}

void CommitQueue::add(NewFileBeside file) {
  {
    const std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->failure) std::rethrow_exception(state_->failure);  // `file` is discarded on the way out
    auto owned = std::make_unique<NewFileBeside>(std::move(file));
    NewFileBeside* flushing = owned.get();
    state_->waiting.push_back({std::move(owned), std::async(std::launch::async, [flushing] { flushing->flush(); })});
  }
  state_->changed.notify_all();
}

void CommitQueue::finish() {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->changed.wait(hold, [&] { return state_->waiting.empty() && !state_->committing; });
  if (state_->failure) std::rethrow_exception(state_->failure);
}

void WriteFileAtomic(const fs::path& path, const std::string& text) {
  WriteFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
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

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) { WriteFileAtomic(path, JoinLines(lines)); }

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
