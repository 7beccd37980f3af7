// A fast 64-bit hash of file contents, to recognise a file again: cheap
// next to writing the file (several gigabytes a second), not a protection
// against anyone who means to forge one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tessaret {

uint64_t HashBytes(std::span<const uint8_t> bytes);
// The hash of a whole file: the hashes of its 1 MB pieces (read on
// several threads) hashed in turn with its size. FileError("open"/"read").
uint64_t HashFile(const std::filesystem::path& path);
// The hashes of several files, their pieces shared out among the threads.
std::vector<uint64_t> HashFiles(const std::vector<std::filesystem::path>& paths);

}  // namespace tessaret
