/*
 * Keeps a small two-section text file that lists level files with size and hash, and their backups
 * with size. FingerprintsOf supplies the measured values; writing goes through
 * InstalledRecordText, reading through ParseInstalledRecord. The parser accepts little beyond what
 * the writer produces, so a change to the line format has to be made in both. ReadInstalledRecord
 * turns a refused record into a log line and no record.
 */
#include "installer/installed_record.h"

#include <charconv>
#include <system_error>

#include "core/errors.h"
#include "core/file_hash.h"
#include "core/file_io.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstalledSection = "[installed]";
constexpr const char* kBackupsSection = "[backups]";
// Twelve short lines; anything much larger is no record of ours.
constexpr uint64_t kMaxRecordBytes = 4096;
constexpr int kLevels = 6;

// The length is tested first, so the later compare and back() stay inside the name: 9 characters
// of "THEATER.L" plus one digit. "THEATER.L5" passes with an empty prefix, "THEATER.L6" does not.
bool LevelName(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + 10 && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(prefix.size(), 9, "THEATER.L") == 0 && name.back() >= '0' && name.back() < '0' + kLevels;
}

// The whole text must be one number: from_chars takes no sign or leading space for an unsigned
// type, overflow sets ec, and the end test refuses trailing characters. The largest uint64_t has
// 20 decimal digits.
bool ParseNumber(std::string_view text, uint64_t& out, int base) {
  if (text.empty() || text.size() > 20) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// Fills from the right, keeping leading zeros: 0x1f gives "000000000000001f".
std::string Hex(uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[std::size_t(i)] = digits[v & 15];
  return out;
}

}  // namespace

FileFingerprint FingerprintOf(const fs::path& file) { return FingerprintsOf({file}).front(); }

std::vector<FileFingerprint> FingerprintsOf(const std::vector<fs::path>& files) {
  const std::vector<uint64_t> hashes = HashFiles(files);
  std::vector<FileFingerprint> out;
  for (std::size_t i = 0; i < files.size(); ++i) out.push_back({FileSizeOf(files[i]), hashes[i]});
  return out;
}

std::string InstalledRecordText(const InstalledRecord& record) {
  std::string text = std::string(kInstalledSection) + "\r\n";
  // Size 1024 with hash 0x1f becomes "THEATER.L0=1024 000000000000001f". The map is sorted, so
  // equal records give equal text.
  for (const auto& [name, fp] : record.installed) text += name + "=" + std::to_string(fp.size) + " " + Hex(fp.hash) + "\r\n";
  text += std::string(kBackupsSection) + "\r\n";
  for (const auto& [name, size] : record.backupSizes) text += name + "=" + std::to_string(size) + "\r\n";
  return text;
}

InstalledRecord ParseInstalledRecord(const std::string& text, const std::string& path) {
  InstalledRecord record;
  const std::vector<std::string> lines = SplitLines(text);
  enum { None, Installed, Backups } section = None;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Only builds the error; the caller throws it. Line numbers count from 1.
    auto bad = [&](const std::string& why) {
      return FileError("read", path, "line " + std::to_string(i + 1) + " " + why + "; it is not a record of this program");
    };
    if (line.empty()) continue;
    if (line == kInstalledSection || line == kBackupsSection) {
      section = line == kInstalledSection ? Installed : Backups;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (section == None || eq == std::string::npos) throw bad("is not a name and its value in a section");
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (section == Installed) {
      const std::size_t space = value.find(' ');
      FileFingerprint fp;
      // The npos test must precede the hash parse, since npos + 1 wraps to 0 and would select the
      // whole value.
      if (!LevelName(name, "") || space == std::string::npos ||
          !ParseNumber(std::string_view(value).substr(0, space), fp.size, 10) ||
          !ParseNumber(std::string_view(value).substr(space + 1), fp.hash, 16))
        throw bad("is not a level file with its size and hash");
      // emplace keeps the first entry and reports the duplicate, which refuses the record.
      if (!record.installed.emplace(name, fp).second) throw bad("names " + name + " a second time");
    } else {
      uint64_t size = 0;
      if (!LevelName(name, "backup") || !ParseNumber(value, size, 10)) throw bad("is not a backup with its size");
      if (!record.backupSizes.emplace(name, size).second) throw bad("names " + name + " a second time");
    }
  }
  return record;
}

std::optional<InstalledRecord> ReadInstalledRecord(const fs::path& terrainDir, Feedback& fb) {
  const fs::path path = terrainDir / kInstalledRecordName;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and reaches the
  // read below.
  if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxRecordBytes);
    return ParseInstalledRecord(std::string(bytes.begin(), bytes.end()), path.string());
  } catch (const FileError& e) {
    fb.log(ErrorReport(e) + "; the level files are judged without it");
    return std::nullopt;
  }
}

void WriteInstalledRecord(const fs::path& terrainDir, const InstalledRecord& record) {
  WriteFileAtomic(terrainDir / kInstalledRecordName, InstalledRecordText(record));
}

void RemoveInstalledRecord(const fs::path& terrainDir) {
  std::error_code ec;
  fs::remove(terrainDir / kInstalledRecordName, ec);
}

}  // namespace tessaret
