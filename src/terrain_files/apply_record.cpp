/*
 * Turns the switches of an Apply into a small ini text and back, and keeps that text as one file
 * in the terrain folder. A single key table drives both the writer and the parser, so the two
 * cannot disagree on names. Both readers of the file share ReadRecordText; ReadApplyRecord lets
 * its errors through, while TakeApplyRecord turns them into nullopt and hands out the raw text,
 * unparsed.
 */
#include "terrain_files/apply_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/ascii_case.h"
#include "platform/ini_file.h"

namespace tessaret {

namespace {

constexpr const char* kSection = "switches";

struct Key {
  const char* name;
  bool ApplyRecord::*value;
};
// A switch added here is written and required at once: records written before it lack the key, and
// ParseApplyRecord refuses them.
constexpr Key kKeys[] = {
    {"texfix", &ApplyRecord::texFix},
    {"flatwater", &ApplyRecord::flatWater},
    {"ignoresharedsegments", &ApplyRecord::ignoreSharedSegments},
};

}  // namespace

std::string ApplyRecordText(const ApplyRecord& record) {
  IniFile ini;
  for (const Key& k : kKeys) ini.writeString(kSection, k.name, record.*k.value ? "true" : "false");
  return ini.text();
}

ApplyRecord ParseApplyRecord(const std::string& text, const std::string& shownPath) {
  const IniFile ini = IniFile::Parse(text);
  ApplyRecord record;
  for (const Key& k : kKeys) {
    // A missing key is an error, not a silent false, so the defaults of ApplyRecord never pass for
    // recorded switches.
    if (!ini.valueExists(kSection, k.name))
      throw FileError("read", shownPath, std::string("it has no value ") + k.name + " in [" + kSection + "]");
    const std::string v = ToAsciiLower(ini.readString(kSection, k.name, ""));
    if (v != "true" && v != "false")
      throw FileError("read", shownPath,
                      std::string("its value ") + k.name + "=" + ini.readString(kSection, k.name, "") +
                          " is neither true nor false");
    record.*k.value = v == "true";
  }
  return record;
}

void WriteApplyRecord(const std::filesystem::path& terrainDir, const ApplyRecord& record) {
  WriteFileAtomic(terrainDir / kApplyRecordFile, ApplyRecordText(record));
}

void RemoveApplyRecord(const std::filesystem::path& terrainDir) {
  const std::filesystem::path p = terrainDir / kApplyRecordFile;
  // A file that is already gone counts as removed. For a link, unlink takes away the link and not
  // its target.
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) throw FileError("delete", p.string(), std::strerror(errno));
}

namespace {

// The record file's text; nullopt when there is none. FileError as
// ReadApplyRecord for one that is no regular file or too large.
std::optional<std::string> ReadRecordText(const std::filesystem::path& p) {
  // O_NOFOLLOW makes a link in the last path component fail with ELOOP. O_NONBLOCK keeps the open
  // from waiting on a FIFO without a writer, so that the file type test below is reached.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError("open", p.string(), errno == ELOOP ? "it is a link, not the record file" : std::strerror(errno));
  }
  const HeldFile file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError("open", p.string(), std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw FileError("open", p.string(), "it is not a regular file");
  // Tested before the buffer is made: 4096 bytes pass, 4097 do not.
  if (uint64_t(st.st_size) > kApplyRecordMaxBytes)
    throw FileError("read", p.string(),
                    "it holds " + std::to_string(st.st_size) + " bytes; a record holds at most " +
                        std::to_string(kApplyRecordMaxBytes));
  std::string text(std::size_t(st.st_size), '\0');
  std::size_t got = 0;
  // One read may give fewer bytes than asked for or be interrupted by a signal, hence the loop. If
  // the file shrank after fstat, read returns 0 and the text is cut to what came.
  while (got < text.size()) {
    const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw FileError("read", p.string(), std::strerror(errno));
    if (r == 0) break;
    got += std::size_t(r);
  }
  text.resize(got);
  return text;
}

}  // namespace

std::optional<ApplyRecord> ReadApplyRecord(const std::filesystem::path& terrainDir) {
  const std::filesystem::path p = terrainDir / kApplyRecordFile;
  const std::optional<std::string> text = ReadRecordText(p);
  // An empty file is not a missing one: its text is present but holds no keys, so parsing throws.
  if (!text) return std::nullopt;
  return ParseApplyRecord(*text, p.string());
}

std::optional<std::string> TakeApplyRecord(const std::filesystem::path& terrainDir) {
  const std::filesystem::path p = terrainDir / kApplyRecordFile;
  try {
    std::optional<std::string> text = ReadRecordText(p);
    // Removed only once the whole text is in memory, so a failed read leaves the file in place.
    if (text) RemoveApplyRecord(terrainDir);
    return text;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

void WriteApplyRecordText(const std::filesystem::path& terrainDir, const std::string& text) {
  WriteFileAtomic(terrainDir / kApplyRecordFile, text);
}

}  // namespace tessaret
