#include "installer/backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <system_error>

#include "core/file_io.h"
#include "installer/installed_record.h"
#include "integration/integrate.h"
#include "platform/files.h"

namespace tessaret {

namespace {

// lstat of a name: nullopt when there is nothing there.
std::optional<struct stat> EntryAt(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string Name(const fs::path& p) { return p.filename().string(); }

// "20261231-041937", the time in UTC, for the names of kept files.
std::string TimeStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc {};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// Moves `file` to "<name>.<what>-<time>" beside it (with "-k" when that is
// taken), never over anything; returns the new path. FileError("rename").
fs::path MoveToNewName(const fs::path& file, const std::string& what) {
  const std::string base = file.string() + "." + what + "-" + TimeStamp();
  for (int k = 0; k < 100; ++k) {
    const fs::path to = k == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(k));
    if (EntryAt(to)) continue;
    std::error_code ec;
    fs::rename(file, to, ec);
    if (ec) throw FileError("rename", file.string(), ec.message());
    return to;
  }
  throw FileError("rename", file.string(), "every new name for it is taken");
}

bool SameFileOrBytes(const fs::path& a, const fs::path& b) {
  const auto x = EntryAt(a), y = EntryAt(b);
  if (!x || !y || !S_ISREG(x->st_mode) || !S_ISREG(y->st_mode)) return false;
  if (x->st_dev == y->st_dev && x->st_ino == y->st_ino) return true;
  if (x->st_size != y->st_size) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (fa && fb) {
    fa.read(ba.data(), std::streamsize(ba.size()));
    fb.read(bb.data(), std::streamsize(bb.size()));
    if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), std::size_t(fa.gcount())) != 0) return false;
  }
  return true;
}

// The size a level file must have: its offset file names the segments it
// holds, and the last one ends it. nullopt when the offset file cannot
// tell (missing, cut short, larger than a theater's).
std::optional<uint64_t> LevelSizeFromOffsets(const fs::path& offsetFile) {
  constexpr uint64_t kMaxOffsetBytes = 64 << 20, kSegmentBytes = 256 * 9;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(offsetFile, kMaxOffsetBytes);
    if (bytes.empty() || bytes.size() % 4 != 0) return std::nullopt;
    uint64_t end = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) end = std::max<uint64_t>(end, GetU32(&bytes[i]) + kSegmentBytes);
    return end;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Why the file at a backup name is not the backup of `current`; nullopt
// when it can be. A level's backup must have the size the record gives it,
// or without a record the size that the level's offset file gives it; no
// backup is empty when its file is not.
std::optional<std::string> NotABackup(const struct stat& backup, const fs::path& current, int level,
                                      const std::optional<InstalledRecord>& record, const std::string& backupName) {
  if (!S_ISREG(backup.st_mode)) return "it is " + FileKindText(backup.st_mode) + ", not a file";
  const auto cur = EntryAt(current);
  if (backup.st_size == 0 && cur && S_ISREG(cur->st_mode) && cur->st_size > 0)
    return "it is empty, and " + Name(current) + " is not";
  if (level < 0) return std::nullopt;
  std::optional<uint64_t> expected;
  if (record && record->backupSizes.count(backupName)) expected = record->backupSizes.at(backupName);
  else expected = LevelSizeFromOffsets(current.parent_path() / ("THEATER.O" + std::to_string(level)));
  if (expected && uint64_t(backup.st_size) != *expected)
    return "it holds " + std::to_string(backup.st_size) + " bytes, and the backup of " + Name(current) + " must hold " +
           std::to_string(*expected);
  return std::nullopt;
}

void SetAsideWhatIsNoBackup(const std::vector<BackedUpFile>& files, const Paths& paths,
                            const std::optional<InstalledRecord>& record, Feedback& fb) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path current = paths.native(files[i].current), backup = paths.native(files[i].backup);
    const auto st = EntryAt(backup);
    if (!st) continue;
    const int level = i < std::size_t(kLevelCount) ? int(i) : -1;
    const auto why = NotABackup(*st, current, level, record, Name(backup));
    if (!why) continue;
    const fs::path moved = MoveToNewName(backup, "not-a-backup");
    fb.log(backup.string() + " is not the backup of " + current.string() + ": " + *why + ". It has been moved to " +
           moved.string() + "; it is not taken for the backup.");
  }
}

// The level files that are neither what the last Apply installed nor their
// backups: the game has put them there since. Only files of the size
// recorded are hashed (all at once); another size tells already.
void KeepGameUpdates(const std::vector<BackedUpFile>& files, const Paths& paths, const InstalledRecord& record,
                     BackupReview& review, Feedback& fb) {
  std::vector<int> levels, sameSize;
  std::vector<fs::path> toHash;
  for (int k = 0; k < kLevelCount; ++k) {
    const fs::path current = paths.native(files[std::size_t(k)].current);
    const auto installed = record.installed.find(Name(current));
    const auto cur = EntryAt(current);
    if (installed == record.installed.end() || !cur || !S_ISREG(cur->st_mode)) continue;
    levels.push_back(k);
    if (uint64_t(cur->st_size) != installed->second.size) continue;
    sameSize.push_back(k);
    toHash.push_back(current);
  }
  const std::vector<FileFingerprint> fingerprints = FingerprintsOf(toHash);
  for (const int k : levels) {
    const fs::path current = paths.native(files[std::size_t(k)].current), backup = paths.native(files[std::size_t(k)].backup);
    const auto at = std::find(sameSize.begin(), sameSize.end(), k);
    if (at != sameSize.end() && fingerprints[std::size_t(at - sameSize.begin())] == record.installed.at(Name(current)))
      continue;
    if (SameFileOrBytes(current, backup)) continue;
    review.gameOriginals.insert(files[std::size_t(k)].current);
    std::string kept = "it had no backup";
    if (EntryAt(backup)) kept = "its backup from before is kept as " + MoveToNewName(backup, "before").string();
    fb.log(current.string() + " is neither the file the last Apply installed nor its backup: the game has replaced it "
           "since (an update, a reinstall or a file check). It is now taken as the theater's original; " + kept + ".");
  }
}

// Why the record does not describe this theater: every size it gives must
// be the size the level's offset file gives it. Empty when it does.
std::string RecordMismatch(const InstalledRecord& record, const fs::path& terrain) {
  auto check = [&](const std::string& name, uint64_t size) -> std::string {
    const auto expected = LevelSizeFromOffsets(terrain / ("THEATER.O" + std::string(1, name.back())));
    if (!expected || *expected == size) return {};
    return name + " of " + std::to_string(size) + " bytes, where its offset file gives " + std::to_string(*expected);
  };
  for (const auto& [name, fp] : record.installed)
    if (std::string why = check(name, fp.size); !why.empty()) return why;
  for (const auto& [name, size] : record.backupSizes)
    if (std::string why = check(name, size); !why.empty()) return why;
  return {};
}

}  // namespace

BackupReview ReviewBackups(const Paths& paths, Feedback& fb) {
  BackupReview review;
  const fs::path terrain = paths.native(paths.TerrainDir);
  std::optional<InstalledRecord> record = ReadInstalledRecord(terrain, fb);
  if (const std::string why = record ? RecordMismatch(*record, terrain) : std::string(); !why.empty()) {
    fb.log((terrain / kInstalledRecordName).string() + " does not describe this theater (it names " + why +
           "); the level files are judged without it");
    record.reset();
  }
  const std::vector<BackedUpFile> files = BackedUpFiles(paths);
  if (record) KeepGameUpdates(files, paths, *record, review, fb);
  SetAsideWhatIsNoBackup(files, paths, record, fb);
  return review;
}

void RecordInstalledFiles(const Paths& paths) {
  InstalledRecord record;
  const std::vector<BackedUpFile> files = BackedUpFiles(paths);
  std::vector<fs::path> levels;
  for (int k = 0; k < kLevelCount; ++k) {
    const fs::path current = paths.native(files[std::size_t(k)].current), backup = paths.native(files[std::size_t(k)].backup);
    if (FileExists(current)) levels.push_back(current);
    if (const auto st = EntryAt(backup); st && S_ISREG(st->st_mode)) record.backupSizes[Name(backup)] = uint64_t(st->st_size);
  }
  const std::vector<FileFingerprint> fingerprints = FingerprintsOf(levels);
  for (std::size_t i = 0; i < levels.size(); ++i) record.installed[Name(levels[i])] = fingerprints[i];
  WriteInstalledRecord(paths.native(paths.TerrainDir), record);
}

std::vector<BackedUpFile> BackedUpFiles(const Paths& paths) {
  std::vector<BackedUpFile> files;
  for (int level = 0; level < kLevelCount; ++level)
    files.push_back({paths.TerrainDir + "THEATER.L" + std::to_string(level), LevelBackupPath(paths, level)});
  const std::string save = paths.F4Dir + "\\campaign\\save\\";
  files.push_back({save + "KOREA.THR", save + "backupKOREA.THR"});
  files.push_back({paths.TerrainDir + "THEATER.MEA", paths.TerrainDir + "backupTHEATER.MEA"});
  return files;
}

void CopyBackupsWhereMissing(const Paths& paths, BackupCopies which, Feedback& fb) {
  const std::vector<BackedUpFile> files = BackedUpFiles(paths);
  const std::size_t first = which == BackupCopies::LevelFilesToo ? 0 : kLevelCount;
  for (auto f = files.begin() + std::ptrdiff_t(first); f != files.end(); ++f) {
    const fs::path current = paths.native(f->current), backup = paths.native(f->backup);
    std::error_code ec;
    if (!FileExists(current) || fs::exists(fs::symlink_status(backup, ec))) continue;
    CopyFileNew(current, backup);
    fb.log("Backup made: " + f->backup);
  }
}

bool WriteInstalledMarker(const Paths& paths, Feedback& fb) {
  const fs::path marker = paths.native(paths.TerrainDir + kInstalledMarker);
  if (FileExists(marker)) return true;
  for (const BackedUpFile& f : BackedUpFiles(paths))
    if (FileExists(paths.native(f.current)) && !FileExists(paths.native(f.backup))) {
      fb.log(f.current + " has no backup " + f.backup + "; " + kInstalledMarker + " is not written");
      return false;
    }
  WriteFileAtomic(marker, std::string());
  return true;
}

}  // namespace tessaret
