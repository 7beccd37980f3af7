/*
 * Follows ini text from parsing through lookups and key changes to saving. The write tests compare
 * the whole text, so any shift in spacing, comments, line ends or key order shows. Reading and
 * writing tests share one sample, and a change to it must be carried into both.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// The spaces in [  77 ] and around = show that lookups trim them while the text keeps them.
const char* kLakes =
    "; lake surface elevations\n"
    "[1203]\n"
    "elevation=412\n"
    "\n"
    "[  77 ]\n"
    "Elevation = -3 \n"
    "name=Lake = Ohrid\n"
    "\n"
    "[hex]\n"
    "a=$1F\n"
    "b=0x10\n"
    "c=12a\n"
    "d=\n"
    "e=99999999999\n";

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  const IniFile ini = IniFile::Parse(kLakes);
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"1203", "77", "hex"}));
  EXPECT_EQ(ini.readString("1203", "ELEVATION", "1"), "412");
  EXPECT_EQ(ini.readInteger("77", "elevation", 1), -3);
  // Only the first = splits the line, so the value may hold another.
  EXPECT_EQ(ini.readString("77", "name", ""), "Lake = Ohrid");
  EXPECT_EQ(ini.readString("HEX", "missing", "def"), "def");
  EXPECT_EQ(ini.readString("nosection", "elevation", "1"), "1");
  EXPECT_TRUE(ini.sectionExists("Hex"));
  EXPECT_FALSE(ini.sectionExists("lake"));
  EXPECT_TRUE(ini.valueExists("hex", "d"));
  EXPECT_EQ(ini.keys("hex"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  struct Case {
    const char* key;
    int value;
  } ints[] = {{"a", 31}, {"b", 16}, {"c", -1}, {"d", -1}, {"e", -1}, {"none", -1}};
  // $1F is 16 + 15 = 31 and 0x10 is 16. An empty value, trailing letters or a number too large for
  // an int give the default, even though key d exists.
  for (const auto& c : ints) EXPECT_EQ(ini.readInteger("hex", c.key, -1), c.value) << c.key;
}

TEST(IniFile, WritesInPlaceOrAppendsAndKeepsEverythingElse) {
  IniFile ini = IniFile::Parse(kLakes);
  // The rewritten line takes the spelling of the call, so elevation=412 becomes Elevation=415.
  ini.writeInteger("1203", "Elevation", 415);  // replaces, keeps the key where it stands
  ini.writeInteger("77", "depth", 12);         // added after the section's last key
  ini.writeInteger("500", "elevation", 1);     // new section at the end
  EXPECT_EQ(ini.text(),
            "; lake surface elevations\r\n"
            "[1203]\r\n"
            "Elevation=415\r\n"
            "\r\n"
            "[  77 ]\r\n"
            "Elevation = -3 \r\n"
            "name=Lake = Ohrid\r\n"
            "depth=12\r\n"
            "\r\n"
            "[hex]\r\n"
            "a=$1F\r\n"
            "b=0x10\r\n"
            "c=12a\r\n"
            "d=\r\n"
            "e=99999999999\r\n"
            "\r\n"
            "[500]\r\n"
            "elevation=1\r\n"
            "\r\n");
  EXPECT_EQ(ini.readInteger("1203", "elevation", 0), 415);

  IniFile empty;
  empty.writeString("a", "k", "v");
  // One blank line stands between sections: the one that closed [a] is not doubled when [b] is
  // added.
  empty.writeString("b", "k", "w");
  EXPECT_EQ(empty.text(), "[a]\r\nk=v\r\n\r\n[b]\r\nk=w\r\n\r\n");
}

TEST(IniFile, LoadsAndSavesWholeFiles) {
  TempDir tmp;
  EXPECT_TRUE(IniFile::Load(tmp / "missing.ini").sections().empty());
  EXPECT_THROW(IniFile::Load(tmp.path()), FileError);  // a folder is no ini file

  // Section 7 must be found despite the byte order mark before it, and the mark is not written
  // back.
  WriteText(tmp / "lakes.ini", "\xEF\xBB\xBF[7]\r\nelevation=5\r\n");
  IniFile ini = IniFile::Load(tmp / "lakes.ini");
  EXPECT_EQ(ini.readInteger("7", "elevation", 1), 5);
  ini.writeInteger("8", "elevation", 9);
  ini.save(tmp / "lakes.ini");
  EXPECT_EQ(ReadText(tmp / "lakes.ini"), "[7]\r\nelevation=5\r\n\r\n[8]\r\nelevation=9\r\n\r\n");
}

}  // namespace
}  // namespace tessaret
