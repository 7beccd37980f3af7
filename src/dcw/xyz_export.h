// Layers of vector data exported as "xyz" text (a block of key=value lines
// per feature, its coordinate lines "x;y;...", an empty line after it)
// turned into ".db" files: int32 record count, then records of lines,
// areas or named points in degrees (32-bit floats).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"

namespace tessaret {

enum class XyzLayout {
  PlainLine,   // int32 n; n x (float32 x, float32 y)
  TypedLine,   // uint8 type; then as a plain line
  LineOrArea,  // uint8 kind (1 line, 0 area); uint8 type; then as a plain line
};

struct XyzDescription {
  std::string line;  // the whole "DESCRIPTION=..." line that selects a feature
  uint8_t kind = 1;  // for LineOrArea
};

// One member of the line and area family.
struct XyzLineMember {
  std::string command;   // workbench command
  std::string handler;   // "btnDrainageClick"
  std::string group;     // "Drainage (rivers)"
  std::string caption;   // "Convert .xyz"
  std::string output;    // default output path
  std::string dialogDir; // start folder of the open dialog
  std::vector<XyzDescription> descriptions;
  std::string typeKey;               // "DNLNTYPE"
  std::optional<int> emptyTypeValue; // the type of a line "KEY="; none: conversion error
  XyzLayout layout = XyzLayout::PlainLine;
  std::vector<std::string> ignored;  // every ignored key (4 or 8 characters)
  bool onlyTypeOne = false;          // drainage: only features of type 1 are written
  bool readsWhenWriting = false;     // populated places: coordinates checked when written, debugging lines
};

// The five members: drainage, railroads, utilities, roads, populated-place
// lines and areas.
const std::vector<XyzLineMember>& XyzLineMembers();

// The next input file, or nothing when the user has had enough.
using NextInputFile = std::function<std::optional<std::filesystem::path>()>;

// Converts every file that `next` gives into `output`, which is replaced
// once at the end (a failure leaves the previous file as it was). Returns
// the number of records. ConversionError for a number or type value that
// does not parse; UsageError, naming file and line, for a coordinate line
// of fewer than two fields (where it is not skipped) and for a selected
// feature without coordinates.
int32_t ConvertXyzLines(const XyzLineMember& member, const std::filesystem::path& output, const NextInputFile& next,
                        Feedback& fb);

// "Populated places" / "Point": named points (uint8 L, L bytes of name,
// uint8 type, float32 x, float32 y) of the features "DESCRIPTION=Unknown
// Point Feature". A name longer than 255 characters is written with its
// first 255, with a log line.
int32_t ConvertXyzPlacePoints(const std::filesystem::path& output, const NextInputFile& next, Feedback& fb);

// "Aeronautical": one named point per coordinate line of `input`, into
// "aeronautical.db" beside it.
int32_t ConvertXyzAeronautical(const std::filesystem::path& input, Feedback& fb);

}  // namespace tessaret
