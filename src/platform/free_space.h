// Room left on the file system of an output, checked before a large file is
// written so that a run does not fill the disk and fail halfway.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaret {

// Bytes that the running user may still write into the file system holding
// `folder`; nullopt when the folder cannot be examined (then the writer's own
// error tells what is wrong).
std::optional<uint64_t> FreeSpaceIn(const std::filesystem::path& folder);

// "186779520000 bytes (174 GiB)"
std::string ByteCountText(uint64_t bytes);

// UsageError when a new file `file` of `bytes` bytes does not fit into the
// free space of its folder. The old file stays until the new one is
// complete, so its space does not count as free.
void RequireFreeSpaceFor(const std::filesystem::path& file, uint64_t bytes);

}  // namespace tessaret
