/*
 * Every added file starts its flush at once on a thread of its own, while the renames run on the
 * caller's thread in the order of adding. A full queue makes add() wait for the oldest flush;
 * finish() drains what is left.
 */
#include "worlddata/tile_commits.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/errors.h"

namespace tessaret {

namespace {

// One flush of the folders' entries for all the renames, not one per tile.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

TileCommits::~TileCommits() {
  // Unfinished tiles are removed; each waits for its flush first.
  while (!pending_.empty()) {
    if (pending_.front().flushed.valid()) pending_.front().flushed.wait();
    pending_.pop_front();
  }
}

void TileCommits::add(NewFileBeside file) {
  if (file.empty()) return;
  while (pending_.size() >= window_) commitOldest();
  auto owned = std::make_unique<NewFileBeside>(std::move(file));
  // The flush task holds this raw pointer, which stays good when the entry moves into the queue
  // because the file object itself is on the heap.
  NewFileBeside* flushing = owned.get();
  pending_.push_back({std::move(owned), std::async(std::launch::async, [flushing] { flushing->flush(); })});
}

void TileCommits::commitOldest() {
  Pending& oldest = pending_.front();
  try {
    oldest.flushed.get();
    const std::filesystem::path temporary = oldest.file->temporary(), target = oldest.file->path();
    oldest.file->closeComplete();
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      // Kept before unlink, which may overwrite errno.
      const std::string why = std::strerror(errno);
      ::unlink(temporary.c_str());
      throw FileError("rename", target.string(), why);
    }
    folder_ = target.parent_path();
  } catch (...) {
    // The future is used up by get(), so a failed entry left in front would break the next commit.
    pending_.pop_front();
    throw;
  }
  pending_.pop_front();
  ++committed_;
}

void TileCommits::finish() {
  while (!pending_.empty()) commitOldest();
  if (committed_ > 0) SyncFolder(folder_);
}

}  // namespace tessaret
