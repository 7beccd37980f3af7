#include "installer/backup_review.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

#include "core/file_io.h"
#include "installer/installed_record.h"
#include "integration/integrate.h"
#include "platform/files.h"
#include "terrain_files/level_files.h"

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

// The size a level file must have: its offset file names the segments it
// holds, and the last one ends it. nullopt when the offset file cannot
// tell (missing, cut short, larger than a theater's).
std::optional<uint64_t> LevelSizeFromOffsets(const fs::path& offsetFile) {
  constexpr uint64_t kMaxOffsetBytes = 64 << 20;  // far more than the 8192-post theater's
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(offsetFile, kMaxOffsetBytes);
    if (bytes.empty() || bytes.size() % kOffsetEntrySize != 0) return std::nullopt;
    uint64_t end = 0;
    for (std::size_t i = 0; i < bytes.size(); i += kOffsetEntrySize)
      end = std::max<uint64_t>(end, uint64_t(GetU32(&bytes[i])) + kSegmentBytes);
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

// Why the record does not describe this theater: the level files it says
// the Apply installed have the sizes the offset files give them, as the
// Apply writes them. (Not so the backups: a texture pack may have brought
// its own offset file since.) Empty when it does.
std::string RecordMismatch(const InstalledRecord& record, const fs::path& terrain) {
  for (const auto& [name, fp] : record.installed) {
    const auto expected = LevelSizeFromOffsets(terrain / ("THEATER.O" + std::string(1, name.back())));
    if (expected && *expected != fp.size)
      return name + " of " + std::to_string(fp.size) + " bytes, where its offset file gives " + std::to_string(*expected);
  }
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
  review.record = std::move(record);
  return review;
}

RecordAside::RecordAside(const Paths& paths, std::optional<InstalledRecord> record)
    : paths_(paths), record_(std::move(record)) {
  RemoveInstalledRecord(paths.native(paths.TerrainDir));
}

RecordAside::~RecordAside() {
  // A new record written meanwhile is the true one.
  std::error_code ec;
  if (!record_ || fs::exists(fs::symlink_status(paths_.native(paths_.TerrainDir) / kInstalledRecordName, ec))) return;
  try {
    std::vector<fs::path> levels;
    for (const auto& [name, fp] : record_->installed) levels.push_back(paths_.native(paths_.TerrainDir) / name);
    const std::vector<FileFingerprint> now = FingerprintsOf(levels);
    std::size_t i = 0;
    for (const auto& [name, fp] : record_->installed)
      if (now[i++] != fp) return;
    WriteInstalledRecord(paths_.native(paths_.TerrainDir), *record_);
  } catch (...) {
    // A level file that cannot be read is no longer what the record says.
  }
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

}  // namespace tessaret
