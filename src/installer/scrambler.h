// The scrambled form of the program's own data files ("name" + "x"): 8192-byte
// blocks whose 16-bit words are shifted by a position-dependent amount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/feedback.h"

namespace tessaret {

struct Session;

// The scrambler's fixed constant, shared by both directions.
constexpr uint16_t kScramblerConstant = 0x5A3C;
constexpr std::size_t kScrambleBlockSize = 8192;

// Transforms the first `count` bytes of one block in place; `positionAfter`
// is the file position right after the block was read.
void ScrambleBlock(uint8_t* block, std::size_t count, uint64_t positionAfter);
void UnscrambleBlock(uint8_t* block, std::size_t count, uint64_t positionAfter);

// Unscrambles `source` into `target` (replaced whole). FileError when a
// file cannot be opened or created.
void DecodeFile(const std::filesystem::path& source, const std::filesystem::path& target);

// "Encode File": `source` scrambled into `source` + "x"; log "8192" and the
// stage bar follows the input position.
void EncodeFileTo(const std::filesystem::path& source, Feedback& fb);
// "Decode File": a scrambled file into its name without the last character;
// both bars follow the input position.
void DecodeFileTo(const std::filesystem::path& source, Feedback& fb);

// The two developer buttons; the file comes from an open dialog (setting
// "file"); cancelling ends the operation silently.
void BTN_encodeClick(Session& session, Feedback& fb);
void BTN_DecodeClick(Session& session, Feedback& fb);

}  // namespace tessaret
