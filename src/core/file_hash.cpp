#include "core/file_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/parallel.h"

namespace tessaret {

namespace {

// Four independent lanes of multiply-rotate rounds over 32-byte stripes, so
// that the processor keeps several multiplications in flight, then a mix of
// the lanes, the tail and the length.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                   kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;

uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint64_t Round(uint64_t acc, uint64_t word) { return Rotl(acc + word * kP2, 31) * kP1; }

uint64_t Merge(uint64_t h, uint64_t lane) { return (h ^ Round(0, lane)) * kP1 + kP4; }

}  // namespace

uint64_t HashBytes(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  const uint8_t* const end = p + n;
  uint64_t h;
  if (n >= 32) {
    uint64_t v1 = kP1 + kP2, v2 = kP2, v3 = 0, v4 = 0 - kP1;
    for (; p + 32 <= end; p += 32) {
      v1 = Round(v1, Load64(p));
      v2 = Round(v2, Load64(p + 8));
      v3 = Round(v3, Load64(p + 16));
      v4 = Round(v4, Load64(p + 24));
    }
    h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
    h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
  } else {
    h = kP5;
  }
  h += uint64_t(n);
  for (; p + 8 <= end; p += 8) h = Rotl(h ^ Round(0, Load64(p)), 27) * kP1 + kP4;
  for (; p < end; ++p) h = Rotl(h ^ (uint64_t(*p) * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

namespace {

constexpr uint64_t kPiece = 1 << 20;
constexpr int kMostThreads = 8;  // the page cache gives no more than that

// An open file to be hashed, with the hashes of its pieces and its size last.
struct HashedFile {
  std::filesystem::path path;
  int fd = -1;
  uint64_t size = 0;
  std::vector<uint64_t> hashes;
  ~HashedFile() {
    if (fd >= 0) ::close(fd);
  }
};

void OpenForHash(HashedFile& f) {
  f.fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (f.fd < 0) throw FileError("open", f.path.string(), std::strerror(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError("open", f.path.string(), std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    throw FileError("read", f.path.string(), "it is " + FileKindText(st.st_mode) + ", not an ordinary file");
  f.size = uint64_t(st.st_size);
  f.hashes.assign((f.size + kPiece - 1) / kPiece + 1, 0);
  f.hashes.back() = f.size;
}

void HashPiece(HashedFile& f, uint64_t k, std::vector<uint8_t>& buffer) {
  const uint64_t begin = k * kPiece, length = std::min(kPiece, f.size - begin);
  buffer.resize(length);
  for (uint64_t done = 0; done < length;) {
    const ssize_t n = ::pread(f.fd, buffer.data() + done, length - done, off_t(begin + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw FileError("read", f.path.string(), n < 0 ? std::strerror(errno) : "the file became shorter");
    done += uint64_t(n);
  }
  f.hashes[k] = HashBytes(buffer);
}

}  // namespace

std::vector<uint64_t> HashFiles(const std::vector<std::filesystem::path>& paths) {
  // The 1 MB pieces of all the files are read and hashed on a few threads
  // at once; a file's hash is that of its pieces' hashes in order, with its
  // size. A large file takes a fraction of the time of one thread, and no
  // file is mapped or read whole.
  std::vector<HashedFile> files(paths.size());
  std::vector<std::pair<std::size_t, uint64_t>> pieces;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    files[i].path = paths[i];
    OpenForHash(files[i]);
    for (uint64_t k = 0; k + 1 < files[i].hashes.size(); ++k) pieces.emplace_back(i, k);
  }
  const long long count = static_cast<long long>(pieces.size());
  ForEachTask(count, WorkerThreads(std::min(kMostThreads, WorkerThreads(0, count)), count), [&](long long j) {
    thread_local std::vector<uint8_t> buffer;
    HashPiece(files[pieces[std::size_t(j)].first], pieces[std::size_t(j)].second, buffer);
  });
  std::vector<uint64_t> out;
  for (const HashedFile& f : files)
    out.push_back(HashBytes({reinterpret_cast<const uint8_t*>(f.hashes.data()), f.hashes.size() * sizeof(uint64_t)}));
  return out;
}

uint64_t HashFile(const std::filesystem::path& path) { return HashFiles({path}).front(); }

}  // namespace tessaret
