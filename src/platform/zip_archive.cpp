#include "platform/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// An open archive, discarded unless it was closed.
struct ZipHandle {
  // Must be reset to null after a successful zip_close, which frees the handle; otherwise the
  // destructor would discard it a second time.
  zip_t* za = nullptr;
  ~ZipHandle() {
    if (za) zip_discard(za);
  }
  std::string error() const { return zip_error_strerror(zip_get_error(za)); }
};

// A temporary file removed on every way out unless it was kept.
struct TempFile {
  fs::path path;
  bool keep = false;
  ~TempFile() {
    if (!keep) ::unlink(path.c_str());
  }
};

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// An archive without entries: the end-of-central-directory record alone.
void WriteEmptyArchive(const fs::path& path) {
  std::vector<uint8_t> eocd(22, 0);
  eocd[0] = 'P';
  eocd[1] = 'K';
  eocd[2] = 5;
  eocd[3] = 6;
  WriteFileAtomic(path, eocd);
}

void SyncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void AddOne(zip_t* za, const fs::path& file, const std::string& name, const fs::path& archive) {
  zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
  if (!src) throw FileError("read", file.string(), zip_error_strerror(zip_get_error(za)));
  // Replace an entry of the same name (any case) where it stands, else add one.
  zip_int64_t index = zip_name_locate(za, name.c_str(), 0);
  // The exact match is tried first, so with both a.txt and A.TXT in the archive the entry spelled
  // like the file is the one replaced.
  if (index < 0) index = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE);
  const bool replaced = index >= 0 && zip_file_replace(za, static_cast<zip_uint64_t>(index), src, 0) == 0;
  if (!replaced) {
    // A failed replacement stops here through the short circuit and is not retried as an addition.
    // The archive takes over the source only when replace or add succeeds, so it is freed by hand
    // on failure.
    if (index >= 0 || (index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_GUESS)) < 0) {
      zip_source_free(src);
      throw FileError("write", archive.string(), zip_error_strerror(zip_get_error(za)));
    }
  }
  if (replaced && zip_file_rename(za, static_cast<zip_uint64_t>(index), name.c_str(), ZIP_FL_ENC_GUESS) < 0)
    throw FileError("write", archive.string(), zip_error_strerror(zip_get_error(za)));
  if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) < 0)
    throw FileError("write", archive.string(), zip_error_strerror(zip_get_error(za)));
}

}  // namespace

std::size_t AddFolderToArchive(const fs::path& folder, const fs::path& archive) {
  if (!DirectoryExists(folder)) throw FileError("open", folder.string(), "the folder does not exist");
  const auto names = ListFiles(folder, "*");
  const bool existed = fs::exists(archive);
  if (names.empty()) {
    if (!existed) WriteEmptyArchive(archive);
    return 0;
  }

  // The new archive is made beside the old one under a new-file name, which
  // the start of the next run removes if this one is stopped.
  TempFile tmp{archive.parent_path() / TemporaryName(archive.filename().string())};
  if (existed && !CopyFileTo(archive, tmp.path, false))
    throw FileError("copy", archive.string(), "the archive could not be copied beside itself");

  int code = 0;
  ZipHandle zip{zip_open(tmp.path.c_str(), existed ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &code)};
  if (!zip.za) {
    const std::string why = code == ZIP_ER_NOZIP ? "it is not a zip archive" : ZipErrorText(code);
    throw FileError("open", archive.string(), why);
  }
  for (const auto& name : names) AddOne(zip.za, folder / name, name, archive);
  if (zip_close(zip.za) < 0) throw FileError("write", archive.string(), zip.error());
  zip.za = nullptr;

  SyncFile(tmp.path);
  if (::rename(tmp.path.c_str(), archive.c_str()) != 0)
    throw FileError("replace", archive.string(), std::strerror(errno));
  tmp.keep = true;
  SyncFile(archive.parent_path().empty() ? fs::path(".") : archive.parent_path());
  return names.size();
}

}  // namespace tessaret
