// The switches of a theater's last Apply, kept in the terrain folder beside
// the installation marker ("tessaret-apply.ini", section [switches]), so
// that the terrain check judges what that Apply promised.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaret {

inline constexpr const char* kApplyRecordFile = "tessaret-apply.ini";
// A record is a few lines; anything larger is no record of ours.
inline constexpr std::size_t kApplyRecordMaxBytes = 4096;

struct ApplyRecord {
  bool texFix = false;
  bool flatWater = false;  // the water was levelled (-flatwater with -texfix)
  bool ignoreSharedSegments = false;
  bool operator==(const ApplyRecord&) const = default;
};

// The file's text: "[switches]" and one "key=true|false" line a switch.
std::string ApplyRecordText(const ApplyRecord& record);
// Reads the text; FileError("read", shownPath, why) when a key is missing
// or its value is neither true nor false.
ApplyRecord ParseApplyRecord(const std::string& text, const std::string& shownPath);

// Writes the record into `terrainDir` as a complete new file put in place.
void WriteApplyRecord(const std::filesystem::path& terrainDir, const ApplyRecord& record);
// Removes the record of `terrainDir`, if there is one.
void RemoveApplyRecord(const std::filesystem::path& terrainDir);
// Takes the record of `terrainDir` away while its levels change, giving its
// text to put back with WriteApplyRecordText if they stay as they were.
// nullopt when there is none; a name that is no regular file, or one that
// cannot be read or removed, is left where it is (nullopt too).
std::optional<std::string> TakeApplyRecord(const std::filesystem::path& terrainDir);
void WriteApplyRecordText(const std::filesystem::path& terrainDir, const std::string& text);
// The record of `terrainDir`; nullopt when there is none. FileError when it
// is no regular file, is larger than kApplyRecordMaxBytes, cannot be read or
// does not parse.
std::optional<ApplyRecord> ReadApplyRecord(const std::filesystem::path& terrainDir);

}  // namespace tessaret
