// HKEY_LOCAL_MACHINE string values kept in a registry text file: Wine's
// system.reg ("WINE REGISTRY Version 2", keys relative to the machine root,
// "REGISTRY\\Machine" in current Wine, "\\Machine" in older Wine)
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
  // UsageError naming the file when it is not one of the two forms (or is
  // Wine's registry of a user instead of the machine's).
  static RegistryFile Load(const std::filesystem::path& path);
  // A new, empty registry in the given form (written on save): for Wine,
  // the head of a 64-bit prefix's system.reg as current Wine writes it.
  static RegistryFile Empty(const std::filesystem::path& path, Format format);

  // Key relative to HKEY_LOCAL_MACHINE ("SOFTWARE\MicroProse\Falcon\4.0");
  // value "" is the key's default value. Key and value names compare without
  // regard to case. The program is a 32-bit one: a key "Software\X" is read
  // from "Software\Wow6432Node\X", where a 64-bit system keeps the keys of
  // 32-bit programs, and from "Software\X" itself when the value is not
  // there. String values (also expandable ones) only; a value of another
  // type reads as missing.
  std::optional<std::string> readString(const std::string& key, const std::string& value) const;
  // The key or its Wow6432Node copy exists (also as the parent of a key).
  bool keyExists(const std::string& key) const;
  // Sets a string value: in the Wow6432Node copy of "Software\X" when that
  // exists, or when neither exists and the file is a 64-bit Wine prefix's;
  // else in the key itself, created when missing.
  void writeString(const std::string& key, const std::string& value, const std::string& data);
  // Writes the file atomically; every line not changed stays byte for byte.
  void save() const;

  Format format() const { return format_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  enum class Encoding { Plain, Utf8Bom, Utf16Le };
  struct Line {
    std::string text;  // UTF-8 for UTF-16 files, else the bytes as read
    std::string end;   // "\r\n", "\n", "\r" or "" (last line)
  };
  // A key section: its header line and the lines up to the next header.
  struct Section {
    std::string key;  // normalised: lower case, single backslashes, no root
    std::size_t header = 0, end = 0;
  };
  struct ValueLine {
    std::size_t first = 0, last = 0;  // lines [first, last] (hex data continues)
    std::string name;
    std::optional<std::string> data;  // string data, when it is a string
  };

  std::filesystem::path path_;
  Format format_ = Format::WineSystemReg;
  bool regedit4_ = false;  // ANSI export of the old regedit
  bool win64_ = false;     // a 64-bit Wine prefix ("#arch=win64")
  Encoding encoding_ = Encoding::Plain;
  std::vector<Line> lines_;
  std::string newline_ = "\n";
  std::vector<Section> sections_;

  void parse(const std::string& bytes);
  void index();
  const Section* findSection(const std::string& key) const;
  std::vector<ValueLine> values(const Section& s) const;
  std::optional<ValueLine> parseValue(std::size_t line) const;
  std::optional<std::string> decodeData(const std::string& data) const;
  std::optional<std::string> readExact(const std::string& key, const std::string& value) const;
  std::string valueLine(const std::string& value, const std::string& data) const;
  void appendSection(const std::string& key);
};

}  // namespace tessaret
