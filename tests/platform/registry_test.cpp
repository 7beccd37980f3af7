/*
 * Reads and edits registry text in two forms: the system.reg of a Wine prefix and the exports of
 * regedit, in UTF-16 or ANSI. The tests load a file, read or write strings by key and value name,
 * save, and compare the whole file with the expected bytes, so a change to any other line would
 * show. Callers pass and receive UTF-8, whatever the file holds. Lookups ignore case and try the
 * Wow6432Node copy of a key before the plain one. Content of the wrong form gives a UsageError, an
 * unreadable path a FileError.
 */
#include "platform/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// A 64-bit Wine prefix's system.reg in the form current Wine writes, with
// the game's key under Wow6432Node and a plain copy that holds one other value.
const std::string kWine =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\MicroProse\\\\Falcon\\\\4.0] 1700000000\n"
    "#time=1da0000000000000\n"
    "\"objectDir\"=\"C:\\\\plain\\\\obj\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0] 1700000001\n"
    "#time=1da0000000000001\n"
    "\"basedir\"=\"C:\\\\Falcon BMS \\\"4.0\\\"\"\n"
    "\"misctexDir\"=\"C:\\\\Falcon\\\\terrdata\\\\misctex\"\n"
    "\"Curve\"=dword:00000001\n"
    "\"Blob\"=hex:01,02,03,\\\n"
    "  04,05\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\x\"\n"
    "\"Unicode\"=\"Caf\\xe9 \\x00e9t\\x4e2d\"\n"
    "\"Control\"=\"a\\tb\\nc\\001\"\n"
    "@=\"default value\"\n"
    "\n"
    "[Software\\\\HiTiles] 1700000002\n"
    "#time=1da0000000000002\n"
    "\"Install_Dir\"=\"D:\\\\HiTiles\"\n";

// Only the first occurrence is replaced, and the text must be there: with npos, the replace call
// below throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// UTF-16LE bytes with byte-order mark of a text whose characters are all below U+0100.
std::string Latin1ToUtf16(const std::string& latin1) {
  // Characters below U+0100 have the same number in Latin-1 and in Unicode, so a zero high byte
  // completes each: E9 becomes E9 00.
  std::string out = "\xFF\xFE";
  for (char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

class WineRegistry : public ::testing::Test {
 protected:
  void SetUp() override { WriteText(file, kWine); }
  TempDir tmp;
  // Members are initialised in the order they are declared, so tmp must stay above this line,
  // which uses it.
  std::filesystem::path file = tmp / "system.reg";
};

// The game's key exists twice. basedir comes from the Wow6432Node copy, and objectDir, absent
// there, from the plain key.
TEST_F(WineRegistry, ReadsStringValuesLikeA32BitProgram) {
  const RegistryFile reg = RegistryFile::Load(file);
  EXPECT_EQ(reg.format(), RegistryFile::Format::WineSystemReg);
  const std::string key = "SOFTWARE\\MicroProse\\Falcon\\4.0";
  struct Case {
    std::string key, value;
    std::optional<std::string> data;
  } cases[] = {
      {key, "basedir", "C:\\Falcon BMS \"4.0\""},
      {"software\\microprose\\FALCON\\4.0\\", "BASEDIR", "C:\\Falcon BMS \"4.0\""},
      {key, "objectDir", "C:\\plain\\obj"},  // only in the plain key
      {key, "Expand", "%ProgramFiles%\\x"},
      {key, "Unicode", "Caf\xC3\xA9 \xC3\xA9t\xE4\xB8\xAD"},
      {key, "Control", "a\tb\nc\x01"},
      {key, "", "default value"},
      {key, "Curve", std::nullopt},
      {key, "Blob", std::nullopt},
      {key, "missing", std::nullopt},
      {"Software\\HiTiles", "Install_Dir", "D:\\HiTiles"},
      {"Software\\Nothing", "x", std::nullopt},
  };
  // Escapes are decoded to UTF-8: \x4e2d becomes E4 B8 AD, and the octal \001 becomes the byte 01.
  // An expandable string comes back with its %...% unexpanded, and an empty value name reads the
  // "@" line. The dword and hex values are not strings, so they give nullopt, just like a missing
  // value.
  for (const auto& c : cases) EXPECT_EQ(reg.readString(c.key, c.value), c.data) << c.key << " / " << c.value;
  // No section is headed by this key; it exists because a deeper key lies below it.
  EXPECT_TRUE(reg.keyExists("Software\\MicroProse"));
  EXPECT_TRUE(reg.keyExists("software\\hitiles"));
  // "Micro" is the start of a key name but not a whole part of the path, so it must not match.
  EXPECT_FALSE(reg.keyExists("Software\\Micro"));
}

TEST(WineRegistryRoots, MachineRootsOfCurrentAndOlderWineAreRead) {
  TempDir tmp;
  for (const std::string root : {"REGISTRY\\\\Machine", "\\\\Machine", "registry\\\\machine"}) {
    // The first match is in the header comment, so the root changes there and the sections stay as
    // they are.
    WriteText(tmp / "system.reg", Replace(kWine, "REGISTRY\\\\Machine", root));
    EXPECT_EQ(RegistryFile::Load(tmp / "system.reg").readString("Software\\MicroProse\\Falcon\\4.0", "basedir"),
              "C:\\Falcon BMS \"4.0\"")
        << root;
  }
}

TEST_F(WineRegistry, WritesChangeOnlyTheirLines) {
  RegistryFile reg = RegistryFile::Load(file);
  reg.writeString("SOFTWARE\\MicroProse\\Falcon\\4.0", "BaseDir", "E:\\Games\\Falcon");
  // The old hex value runs over two lines by a trailing backslash, and the write must replace
  // both.
  reg.writeString("SOFTWARE\\MicroProse\\Falcon\\4.0", "blob", "now a string");
  // The literal is split before the last "a" because C++ would otherwise read that letter as one
  // more digit of \xA9.
  reg.writeString("Software\\HiTiles\\", "Version", "q\"b\\s\tc\xC3\xA9\xE4\xB8\xAD \xC3\xA9" "a");
  reg.save();
  std::string expected = Replace(kWine, "\"basedir\"=\"C:\\\\Falcon BMS \\\"4.0\\\"\"", "\"BaseDir\"=\"E:\\\\Games\\\\Falcon\"");
  expected = Replace(expected, "\"Blob\"=hex:01,02,03,\\\n  04,05", "\"blob\"=\"now a string\"");
  // The file's \x escape takes up to four hex digits. Before the next backslash \xe9 is enough,
  // but before the letter "a" it must be written in full as \x00e9, or the "a" would be read as a
  // digit.
  expected += "\"Version\"=\"q\\\"b\\\\s\\tc\\xe9\\x4e2d \\x00e9a\"\n";
  // The numbers in the key headers and the #time lines are part of the comparison, so writing to
  // an existing key must leave them alone.
  EXPECT_EQ(ReadText(file), expected);

  const RegistryFile back = RegistryFile::Load(file);
  EXPECT_EQ(back.readString("Software\\HiTiles", "version"), "q\"b\\s\tc\xC3\xA9\xE4\xB8\xAD \xC3\xA9" "a");
  EXPECT_EQ(back.readString("Software\\MicroProse\\Falcon\\4.0", "basedir"), "E:\\Games\\Falcon");
}

TEST_F(WineRegistry, NewKeysOfA64BitPrefixGoUnderWow6432Node) {
  // The line #arch=win64 in the sample marks the prefix as 64-bit, which is why the new key gets
  // Wow6432Node in its path.
  RegistryFile reg = RegistryFile::Load(file);
  reg.writeString("Software\\New[Key]\\Sub", "Install_Dir", "D:\\New");
  reg.save();
  const std::string text = ReadText(file);
  // The old text must still be there byte for byte as the start of the file, with the new section
  // after it.
  ASSERT_EQ(text.compare(0, kWine.size(), kWine), 0);
  // A pattern is needed because the new section carries the time of writing. Eight backslashes
  // here stand for two in the file, and the brackets in the key name are escaped there as \[ and
  // \], so that they do not end the header.
  EXPECT_THAT(text.substr(kWine.size()),
              ::testing::MatchesRegex("\n\\[Software\\\\\\\\Wow6432Node\\\\\\\\New\\\\\\[Key\\\\\\]\\\\\\\\Sub\\] [0-9]+\n"
                                      "#time=[0-9a-f]+\n"
                                      "\"Install_Dir\"=\"D:\\\\\\\\New\"\n"));
  // The caller gives the plain name with unescaped brackets and without Wow6432Node.
  EXPECT_EQ(RegistryFile::Load(file).readString("SOFTWARE\\new[key]\\SUB", "install_dir"), "D:\\New");
}

TEST(RegeditRegistry, ReadsAndWritesUtf16ExportsKeepingTheirBytes) {
  TempDir tmp;
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\MicroProse\\Falcon\\4.0]\r\n"
      "\"basedir\"=\"C:\\\\Falcon\"\r\n"
      "\"theaterDir\"=hex(2):43,00,3a,00,5c,00,\\\r\n"
      "  54,00,00,00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\HiTiles]\r\n"
      "\"Install_Dir\"=\"C:\\\\WrongHive\"\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\HiTiles]\r\n"
      "\"Install_Dir\"=\"D:\\\\\xDCn\xEF" "code\\\\HiTiles\"\r\n"
      "\r\n";
  WriteText(tmp / "f4.reg", Latin1ToUtf16(text));
  RegistryFile reg = RegistryFile::Load(tmp / "f4.reg");
  EXPECT_EQ(reg.format(), RegistryFile::Format::RegeditExport);
  EXPECT_EQ(reg.readString("SOFTWARE\\MicroProse\\Falcon\\4.0", "basedir"), "C:\\Falcon");
  // The hex(2) bytes are UTF-16LE: 43 00 is C, 3a 00 the colon, 5c 00 the backslash and 54 00 the
  // T. The closing 00 00 is dropped.
  EXPECT_EQ(reg.readString("SOFTWARE\\MicroProse\\Falcon\\4.0", "theaterDir"), "C:\\T");
  // The section of HKEY_CURRENT_USER stands earlier in the file, so the right answer depends on
  // the hive being checked.
  EXPECT_EQ(reg.readString("Software\\HiTiles", "Install_Dir"), "D:\\\xC3\x9Cn\xC3\xAF" "code\\HiTiles");

  reg.writeString("SOFTWARE\\MicroProse\\Falcon\\4.0", "theaterDir", "C:\\Falcon\\balkans\\terrdata");
  reg.writeString("SOFTWARE\\HiTiles", "Install_Dir", "D:\\Gr\xC3\xBC\xC3\x9F" "e");
  reg.writeString("Software\\Other", "x", "1");  // a regedit file knows no prefix: the plain key
  reg.save();
  std::string expected = Replace(text, "\"theaterDir\"=hex(2):43,00,3a,00,5c,00,\\\r\n  54,00,00,00",
                                 "\"theaterDir\"=\"C:\\\\Falcon\\\\balkans\\\\terrdata\"");
  // The file holds ü and ß as the single UTF-16 units FC and DF, though the caller passed two
  // UTF-8 bytes for each.
  expected = Replace(expected, "D:\\\\\xDCn\xEF" "code\\\\HiTiles", "D:\\\\Gr\xFC\xDF" "e");
  expected += "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"x\"=\"1\"\r\n\r\n";
  // The saved file is still UTF-16 with its byte-order mark and \r\n line ends.
  EXPECT_EQ(ReadText(tmp / "f4.reg"), Latin1ToUtf16(expected));
}

TEST(RegeditRegistry, Regedit4IsAnsi) {
  TempDir tmp;
  // The last line has no line end, so a write behind it has to add one first.
  const std::string text =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\MicroProse\\Falcon\\4.0]\r\n\"basedir\"=\"C:\\\\Spi\xE9l\"";
  WriteText(tmp / "old.reg", text);
  RegistryFile reg = RegistryFile::Load(tmp / "old.reg");
  EXPECT_EQ(reg.readString("Software\\MicroProse\\Falcon\\4.0", "basedir"), "C:\\Spi\xC3\xA9l");
  reg.writeString("Software\\MicroProse\\Falcon\\4.0", "misctexDir", "M\xE2\x82\xAC");  // € has an ANSI code
  reg.save();
  // The euro sign becomes the single byte 80 of Windows-1252. The file again ends without a line
  // end, as it did before.
  EXPECT_EQ(ReadText(tmp / "old.reg"), text + "\r\n\"misctexDir\"=\"M\x80\"");
}

TEST(RegistryFiles, EmptyRegistriesOfBothForms) {
  TempDir tmp;
  for (auto format : {RegistryFile::Format::WineSystemReg, RegistryFile::Format::RegeditExport}) {
    const auto path = tmp / (format == RegistryFile::Format::WineSystemReg ? "system.reg" : "export.reg");
    // Nothing is read from disk here; the path is where save will write.
    RegistryFile reg = RegistryFile::Empty(path, format);
    EXPECT_FALSE(reg.keyExists("Software\\HiTiles"));
    reg.writeString("Software\\HiTiles", "Install_Dir", "D:\\HiTiles");
    reg.save();
    // Loading the saved file shows that the header written for a new registry is one that Load
    // recognises.
    const RegistryFile back = RegistryFile::Load(path);
    EXPECT_EQ(back.format(), format);
    EXPECT_EQ(back.readString("software\\hitiles", "install_dir"), "D:\\HiTiles");
  }
  // A new export starts with the UTF-16LE byte-order mark.
  EXPECT_EQ(ReadText(tmp / "export.reg").substr(0, 2), "\xFF\xFE");
  // The head of a new 64-bit prefix as current Wine writes it; the key of
  // the 32-bit program under Wow6432Node.
  EXPECT_THAT(ReadText(tmp / "system.reg"),
              ::testing::MatchesRegex("WINE REGISTRY Version 2\n"
                                      ";; All keys relative to REGISTRY\\\\\\\\Machine\n"
                                      "\n"
                                      "#arch=win64\n"
                                      "\n"
                                      "\\[Software\\\\\\\\Wow6432Node\\\\\\\\HiTiles\\] [0-9]+\n"
                                      "#time=[0-9a-f]+\n"
                                      "\"Install_Dir\"=\"D:\\\\\\\\HiTiles\"\n"));
}

TEST(RegistryFiles, RefusesFilesOfOtherFormsNamingThem) {
  TempDir tmp;
  const std::string notRegistry = "is not a registry file: its first line is neither \"WINE REGISTRY Version 2\" nor "
                                  "\"Windows Registry Editor Version 5.00\" nor \"REGEDIT4\"";
  struct Case {
    std::string bytes, message;
  };
  // In turn: an empty file, a section without a header line, another version number, and UTF-16
  // text that has the byte-order mark but a foreign first line.
  std::vector<Case> cases = {
      {"", notRegistry},
      {"[Software\\\\X]\n\"a\"=\"b\"\n", notRegistry},
      {"WINE REGISTRY Version 1\n", notRegistry},
      {Latin1ToUtf16("basedir=C:\\Falcon\r\n"), notRegistry},
  };
  // user.reg and userdef.reg of current and older Wine, and a root that is neither.
  for (const std::string user : {"REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000", "REGISTRY\\\\User\\\\.Default",
                                 "\\\\User\\\\S-1-5-21-0-0-0-1000"})
    cases.push_back({"WINE REGISTRY Version 2\n;; All keys relative to " + user + "\n\n#arch=win64\n",
                     "holds the registry of a user (keys relative to " + user +
                         "), not that of the machine: use the prefix's system.reg"});
  // This root begins like the machine's but goes one level deeper, so the root has to be compared
  // as a whole.
  cases.push_back({"WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\\\\Software\n",
                   "holds keys relative to REGISTRY\\\\Machine\\\\Software, not to the machine "
                   "(REGISTRY\\\\Machine): use the prefix's system.reg"});
  for (const auto& c : cases) {
    WriteText(tmp / "bad.reg", c.bytes);
    try {
      RegistryFile::Load(tmp / "bad.reg");
      ADD_FAILURE() << c.bytes;
    } catch (const UsageError& e) {
      // The message starts with the quoted path, so the user sees which file was refused.
      EXPECT_EQ(std::string(e.what()), "\"" + (tmp / "bad.reg").string() + "\" " + c.message);
    }
  }
  EXPECT_THROW(RegistryFile::Load(tmp / "missing.reg"), FileError);
  // A folder in place of the file counts as a failed read, not as a file of the wrong form.
  EXPECT_THROW(RegistryFile::Load(tmp.path()), FileError);
}

}  // namespace
}  // namespace tessaret
