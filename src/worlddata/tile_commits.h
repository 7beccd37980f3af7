// The many small files of a tile cutter, put in place one after another
// with a bounded number in flight, so that a run over the whole globe holds
// a few dozen files open at a time, not one per tile.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>

#include "core/file_io.h"

namespace tessaret {

class TileCommits {
 public:
  // At most `window` new files are open at once; each one's flush starts
  // when it is added and overlaps the cutting of the next ones.
  explicit TileCommits(std::size_t window = kDefaultWindow) : window_(window < 1 ? 1 : window) {}
  TileCommits(const TileCommits&) = delete;
  TileCommits& operator=(const TileCommits&) = delete;
  ~TileCommits();

  // Queues a written tile; when the window is full the oldest is renamed
  // into place first. FileError from that tile's flush or rename.
  void add(NewFileBeside file);
  // Puts every queued tile in place. Each tile is whole, old or new: a
  // failure leaves the tiles put in place before it and removes the rest.
  void finish();
  std::size_t committed() const { return committed_; }

  static constexpr std::size_t kDefaultWindow = 64;

 private:
  struct Pending {
    std::unique_ptr<NewFileBeside> file;
    std::future<void> flushed;  // declared last: waited for before the file goes
  };
  void commitOldest();

  std::size_t window_;
  std::deque<Pending> pending_;
  std::size_t committed_ = 0;
  std::filesystem::path folder_;  // of the tiles renamed, flushed once at the end
};

}  // namespace tessaret
