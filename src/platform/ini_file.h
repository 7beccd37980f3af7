// Ini files as the program uses them (a memory ini file): sections and keys
// compare without regard to case, values are read with a default, written,
// and the whole file is saved at once. Comments, blank lines and lines that
// are not "key=value" are kept as they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file; a missing file gives an empty ini, an unreadable one
  // raises FileError. Lines may end with CR LF, LF or CR.
  static IniFile Load(const std::filesystem::path& path);
  static IniFile Parse(const std::string& text);

  // The value of the first `key` of the first section named `section`;
  // spaces around keys and values are not part of them.
  std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
  // A value that is not an integer (decimal, or hexadecimal with "$" or
  // "0x") gives the default, as the original does.
  int readInteger(const std::string& section, const std::string& key, int def) const;
  // Sets the first `key` of the section, or adds it after the section's last
  // key; a missing section is added at the end of the file.
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, int value);
  bool sectionExists(const std::string& section) const;
  bool valueExists(const std::string& section, const std::string& key) const;
  // Section names in file order (each name once) and the keys of a section.
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(const std::string& section) const;

  // The file's text: every line ended with CR LF.
  std::string text() const;
  // Writes the text atomically (WriteFileAtomic).
  void save(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string key, value;
    std::string line;  // the line as read; empty key: kept as it stands
  };
  struct Section {
    std::string name;    // empty for the lines before the first section
    std::string header;  // the "[name]" line as read
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
  const Section* find(const std::string& name) const;
  Section* find(const std::string& name);
  const Entry* findEntry(const std::string& section, const std::string& key) const;
  Entry* findEntry(const std::string& section, const std::string& key);
};

}  // namespace tessaret
