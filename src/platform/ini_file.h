// Ini files as the program uses them (a memory ini file): sections and keys
// compare without regard to case, values are read with a default, written,
// and the whole file is saved at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file; a missing file gives an empty ini.
  static IniFile Load(const std::filesystem::path& path);

  std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
  // A value that is not an integer gives the default, as the original does.
  int readInteger(const std::string& section, const std::string& key, int def) const;
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, int value);
  bool sectionExists(const std::string& section) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(const std::string& section) const;

  // Writes every section atomically, lines ended with CR LF.
  void save(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
  const Section* find(const std::string& name) const;
};

}  // namespace tessaret
