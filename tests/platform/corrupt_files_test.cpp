// Corrupt, truncated and oversized inputs of the platform readers: pictures,
// registry files and ini files. Each must end in a clear error naming the
// file (or, for the text forms, a defined result), inside a small memory
// budget, without crashing.
#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "fixtures/memory_limit.h"
#include "fixtures/temp_dir.h"
#include "platform/bmp_file.h"
#include "platform/ini_file.h"
#include "platform/jpeg_file.h"
#include "platform/png_file.h"
#include "platform/registry.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::RunWithMemoryLimit;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<uint8_t>;

ChildOutcome::Kind RunLimited(const std::function<void()>& body, std::string* message = nullptr) {
  const ChildOutcome out = RunWithMemoryLimit(body);
  if (message) *message = out.message;
  return out.kind;
}

void ExpectFileErrorNaming(const std::function<void()>& read, const fs::path& file) {
  std::string message;
  const ChildOutcome::Kind kind = RunLimited(read, &message);
  EXPECT_EQ(kind, ChildOutcome::Kind::FileError) << testing::KindName(kind) << ": " << message;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
}

Bytes Pattern(int w, int h) {
  Bytes rgb(std::size_t(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 + i / 7);
  return rgb;
}

Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); }

// Cuts of `good` at the start, inside every header and near the end (a
// bitmap's last row may lack its padding byte, so the last cut takes two).
std::vector<Bytes> Cuts(const Bytes& good) {
  std::vector<Bytes> cuts;
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{13},
                        std::size_t{20}, std::size_t{33}, std::size_t{54}, good.size() / 2, good.size() - 13,
                        good.size() - 2})
    if (n < good.size()) cuts.push_back(Cut(good, n));
  return cuts;
}

// A PNG whose header claims `w` x `h` pixels, with a correct checksum so that
// only the size can stop the reader.
Bytes PngClaiming(uint32_t w, uint32_t h) {
  Bytes png = EncodePng(2, 2, Pattern(2, 2));
  // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at 20, CRC at 29.
  auto putBig = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  putBig(16, w);
  putBig(20, h);
  putBig(29, uint32_t(crc32(0, &png[12], 17)));
  return png;
}

TEST(CorruptPictures, CutFilesHugeSizesAndFoldersGiveAFileErrorNamingTheFile) {
  struct Reader {
    std::string name;
    Bytes good;
    std::vector<Bytes> huge;  // headers that claim far more pixels than allowed
    std::function<void(const fs::path&)> read;
  };
  Bytes bmpHuge = EncodeBmp(2, 2, Pattern(2, 2));
  PutU32(&bmpHuge[18], 60000);
  PutU32(&bmpHuge[22], uint32_t(-60000));  // top-down
  Bytes bmpOffset = EncodeBmp(2, 2, Pattern(2, 2));
  PutU32(&bmpOffset[10], 0xFFFFFFF0u);  // pixel data past the end
  const std::vector<Reader> readers = {
      {"picture.bmp", EncodeBmp(9, 7, Pattern(9, 7)), {bmpHuge, bmpOffset}, [](const fs::path& p) { ReadBmp(p); }},
      {"view.png", EncodePng(9, 7, Pattern(9, 7)),
       {PngClaiming(1000000, 1000000), PngClaiming(0x7FFFFFFF, 1), PngClaiming(16384, 16384)},
       [](const fs::path& p) { ReadPng(p); }},
      {"view.jpg", EncodeJpeg(9, 7, Pattern(9, 7)), {}, [](const fs::path& p) { ReadJpeg(p); }},
  };
  for (const Reader& r : readers) {
    TempDir dir;
    const fs::path path = dir / r.name;
    std::vector<Bytes> bad = Cuts(r.good);
    bad.insert(bad.end(), r.huge.begin(), r.huge.end());
    for (std::size_t i = 0; i < bad.size(); ++i) {
      SCOPED_TRACE(r.name + " case " + std::to_string(i) + " of " + std::to_string(bad[i].size()) + " bytes");
      WriteBytes(path, bad[i]);
      ExpectFileErrorNaming([&] { r.read(path); }, path);
    }
    fs::remove(path);
    fs::create_directories(path);
    SCOPED_TRACE(r.name + " as a folder");
    ExpectFileErrorNaming([&] { r.read(path); }, path);
  }
}

// Registry and ini files are text: damaged lines are not an error, but
// they must neither crash the reader nor change what the readable lines say.
const char kZeroAnd255[] = "[Software\\\\X] 1\n\"a\0\xff\"=\"\xff\0\"\n";

TEST(CorruptTextFiles, DamagedRegistryLinesReadAsMissingValues) {
  const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  const std::string good = "[Software\\\\MicroProse\\\\Falcon\\\\4.0] 1\n\"basedir\"=\"C:\\\\F4\"\n";
  const std::vector<std::pair<std::string, std::string>> tails = {
      {"key header without its bracket", "[Software\\\\Broken\n\"a\"=\"b\"\n"},
      {"value without its closing quote", "[Software\\\\X] 1\n\"a\"=\"b\n"},
      {"hex data continued past the end", "[Software\\\\X] 1\n\"a\"=hex:01,02,\\\n"},
      {"escape at the end of the file", "[Software\\\\X] 1\n\"a\"=\"b\\"},
      {"hex escape without digits", "[Software\\\\X] 1\n\"a\"=\"\\x\"\n"},
      {"bytes 0 and 255", std::string(kZeroAnd255, sizeof kZeroAnd255 - 1)},
      {"a bare quote", "\"\n"},
  };
  for (const auto& [name, tail] : tails) {
    SCOPED_TRACE(name);
    TempDir dir;
    testing::WriteText(dir / "system.reg", head + good + tail);
    const ChildOutcome::Kind kind = RunLimited([&] {
      const RegistryFile reg = RegistryFile::Load(dir / "system.reg");
      if (reg.readString("SOFTWARE\\MicroProse\\Falcon\\4.0", "basedir") != "C:\\F4")
        throw std::logic_error("the good value was lost");
      reg.readString("Software\\X", "a");
      reg.readString("Software\\Broken", "a");
    });
    EXPECT_EQ(kind, ChildOutcome::Kind::Returned) << testing::KindName(kind);
  }
  // A UTF-16 export cut in the middle of a character.
  TempDir dir;
  std::string utf16 = "\xff\xfe";
  for (char c : std::string("Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"b\"\r\n"))
    utf16 += c, utf16 += '\0';
  utf16.pop_back();
  testing::WriteText(dir / "export.reg", utf16);
  EXPECT_EQ(RunLimited([&] { RegistryFile::Load(dir / "export.reg").readString("X", "a"); }), ChildOutcome::Kind::Returned);
}

TEST(CorruptTextFiles, FoldersInPlaceOfRegistryAndIniFilesAreFileErrors) {
  TempDir dir;
  fs::create_directories(dir / "system.reg");
  fs::create_directories(dir / "settings.ini");
  ExpectFileErrorNaming([&] { RegistryFile::Load(dir / "system.reg"); }, dir / "system.reg");
  ExpectFileErrorNaming([&] { IniFile::Load(dir / "settings.ini"); }, dir / "settings.ini");
}

TEST(CorruptTextFiles, IniLinesOfAnyBytesKeepTheirTextAndTheReadableKeys) {
  static const char kOdd[] = "[\n]\n=\n[=]\n\0\xff=\x01\n[Other\nkey\n";
  const std::string odd(kOdd, sizeof kOdd - 1);
  const IniFile ini = IniFile::Parse(odd + "[Main]\nkey = value\n");
  EXPECT_EQ(ini.readString("main", "KEY", "none"), "value");
  // Every line comes back as it was, ended with CR LF.
  std::string expected;
  for (std::size_t from = 0, eol; (eol = odd.find('\n', from)) != std::string::npos; from = eol + 1)
    expected += odd.substr(from, eol - from) + "\r\n";
  EXPECT_EQ(ini.text().substr(0, expected.size()), expected);
}

TEST(CorruptTextFiles, IniWithTwoByteOrderMarksReadsTheSameAfterASave) {
  const IniFile ini = IniFile::Parse("\xEF\xBB\xBF\xEF\xBB\xBF[Main]\r\nkey=first\r\n[Main]\r\nkey=second\r\n");
  const IniFile saved = IniFile::Parse(ini.text());
  EXPECT_EQ(ini.readString("Main", "key", ""), "first");
  EXPECT_EQ(saved.readString("Main", "key", ""), "first");
  EXPECT_EQ(saved.text(), ini.text());
}

}  // namespace
}  // namespace tessaret
