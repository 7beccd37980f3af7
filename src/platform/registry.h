// HKEY_LOCAL_MACHINE string values kept in a registry text file: Wine's
// system.reg ("WINE REGISTRY Version 2", keys relative to the machine root)
// or a regedit export ("Windows Registry Editor Version 5.00" / "REGEDIT4",
// keys written "[HKEY_LOCAL_MACHINE\...]").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaret {

class RegistryFile {
 public:
  enum class Format { WineSystemReg, RegeditExport };

  // Reads and checks the file; FileError when it cannot be read,
  // UsageError naming the file when it is not one of the two forms.
  static RegistryFile Load(const std::filesystem::path& path);
  // A new, empty registry in the given form (written on save).
  static RegistryFile Empty(const std::filesystem::path& path, Format format);

  // Key relative to HKEY_LOCAL_MACHINE ("SOFTWARE\MicroProse\Falcon\4.0").
  // Key and value names compare without regard to case. A key "Software\X"
  // is also looked up as "Software\Wow6432Node\X" when the first is missing.
  std::optional<std::string> readString(const std::string& key, const std::string& value) const;
  bool keyExists(const std::string& key) const;
  // Sets a string value, creating the key when needed (an existing
  // Wow6432Node copy of the key is the one written when it alone exists).
  void writeString(const std::string& key, const std::string& value, const std::string& data);
  // Writes the file atomically; every line not changed stays as it was.
  void save() const;

  Format format() const { return format_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Line {
    std::string text;
  };
  std::filesystem::path path_;
  Format format_ = Format::WineSystemReg;
  std::vector<std::string> lines_;  // the file, line by line, as read
  std::string lineEnd_ = "\n";
  bool utf16_ = false;              // regedit 5 exports are often UTF-16LE

  // Index range [first, last) of the value lines of a key; nullopt if absent.
  std::optional<std::pair<std::size_t, std::size_t>> findKey(const std::string& key) const;
  std::optional<std::string> readExact(const std::string& key, const std::string& value) const;
};

}  // namespace tessaret
