#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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

uint64_t FileSizeOf(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw FileError("open", path.string(), ec.message());
  return size;
}

void WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid());
  {
    Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (f.fd < 0) throw FileError("create", path.string(), Reason());
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string why = Reason();
        ::unlink(tmp.c_str());
        throw FileError("write", path.string(), why);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(f.fd) != 0) {
      const std::string why = Reason();
      ::unlink(tmp.c_str());
      throw FileError("write", path.string(), why);
    }
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) {
      const std::string why = Reason();
      ::unlink(tmp.c_str());
      throw FileError("close", path.string(), why);
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = Reason();
    ::unlink(tmp.c_str());
    throw FileError("replace", path.string(), why);
  }
  // Make the rename itself durable.
  Fd dir{::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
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
