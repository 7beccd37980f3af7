// The game's class table "FALCON4.CT": a 16-bit header and records of 81
// bytes, dumped as a table of text cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/numbers.h"
#include "core/paths.h"

namespace tessaret {

inline constexpr const char* kClassTableFile = "\\terrdata\\objects\\FALCON4.CT";  // below F4Dir
inline constexpr int kCtRecordSize = 81;
inline constexpr int kCtFields = 40;

using CtRow = std::array<std::string, kCtFields + 1>;  // column 0: the row number

struct CtTable {
  uint16_t header = 0;
  // Row 0 holds the headings; rows 1 … hold the records, each field as
  // unsigned decimal (floats in the general format); the table has
  // (size - 2) div 81 + 2 rows, as the dump's grid.
  std::vector<CtRow> rows;
};

const std::array<std::string, kCtFields>& CtHeadings();

// The table of a class table's bytes; `name` names the file in errors.
// FileError for a file shorter than its header or a record cut short.
CtTable ReadCtRecords(const std::vector<uint8_t>& bytes, const std::string& name, NumberFormat fmt);

// "Show CT recs": reads F4Dir + "\terrdata\objects\FALCON4.CT" and logs
// "CT header: " + its header.
CtTable ShowCtRecords(const Paths& paths, NumberFormat fmt, Feedback& fb);

// The table as tab-separated lines.
std::vector<std::string> CtTableLines(const CtTable& table);

}  // namespace tessaret
