// "tessaret-installed.ini" in the terrain folder: what the last Apply put
// in place (size and hash of each level file) and the sizes of the backups
// it kept, so that a later run can tell its own files from files the game
// put there since (an update, a reinstall, a file check) and a backup from
// a file that merely bears a backup name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"

namespace tessaret {

inline constexpr const char* kInstalledRecordName = "tessaret-installed.ini";

struct FileFingerprint {
  uint64_t size = 0;
  uint64_t hash = 0;
  bool operator==(const FileFingerprint&) const = default;
};

struct InstalledRecord {
  std::map<std::string, FileFingerprint> installed;  // "THEATER.L0" ... as the Apply left them
  std::map<std::string, uint64_t> backupSizes;       // "backupTHEATER.L0" ... sizes of their backups
};

// The size and hash of a file, or of several at once (hashed together);
// FileError when one cannot be read.
FileFingerprint FingerprintOf(const std::filesystem::path& file);
std::vector<FileFingerprint> FingerprintsOf(const std::vector<std::filesystem::path>& files);

// The record's text, and its reading: only names of level files and their
// backups, sizes and hashes in the form written; anything else is refused
// with the line and why (FileError("read")).
std::string InstalledRecordText(const InstalledRecord& record);
InstalledRecord ParseInstalledRecord(const std::string& text, const std::string& path);

// The record of the terrain folder `terrainDir`; nullopt when there is none.
// A record that cannot be read is logged, with why, and counts as none.
std::optional<InstalledRecord> ReadInstalledRecord(const std::filesystem::path& terrainDir, Feedback& fb);
// Writes the record beside the level files (a new file renamed into place).
void WriteInstalledRecord(const std::filesystem::path& terrainDir, const InstalledRecord& record);
// Removes the record; a missing one is no error.
void RemoveInstalledRecord(const std::filesystem::path& terrainDir);

}  // namespace tessaret
