/*
 * Decides whether a build step can be skipped, by comparing its present inputs and output files
 * with those recorded when it last ran. A caller loads the record, asks whyRedo, runs the step
 * when a reason comes back, then calls markDone and saves; until save, changes live only in
 * memory. Steps sit in one vector searched by name, so the text keeps the order in which they were
 * first recorded. Load parses the lines that text writes, and the checks in markDone keep inputs
 * in a form that splits back the same way.
 */
#include "worlddata/build_record.h"

#include <cstdio>

#include "core/errors.h"
#include "core/file_hash.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// Keys and values are single words of a line: no line breaks, no '='
// in keys.
bool ValidKey(const std::string& k) {
  // Load splits a line at its first '=', so an '=' in a key would push the key's tail into the
  // value. Values may hold one.
  return !k.empty() && k.find_first_of("=\r\n[]") == std::string::npos;
}

}  // namespace

namespace {

std::string Hex(uint64_t h) {
  // Sixteen digits and the terminating zero. Padding gives each hash the same length: 255 becomes
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace

std::string ContentHash(const void* data, std::size_t size) {
  return Hex(HashBytes(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size)));
}

std::string FileHash(const fs::path& path) { return Hex(HashFile(path)); }

BuildRecord BuildRecord::Load(const fs::path& path) {
  BuildRecord r;
  std::error_code ec;
  if (!fs::exists(path, ec)) return r;
  const auto lines = ReadLines(path);
  // Points into the vector that get may reallocate; it stays valid because each call of get in
  // this loop also replaces it.
  Step* current = nullptr;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const auto fail = [&](const std::string& what) {
      throw FileError("read", path.string(),
                      "line " + std::to_string(k + 1) + ": " + what + "; delete the record to build everything again");
    };
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.size() < 3 || line.back() != ']') fail("a step line is \"[name]\"");
      // A repeated header continues the step already recorded, and a later value for the same name
      // replaces the earlier one.
      current = &r.get(line.substr(1, line.size() - 2));
      continue;
    }
    if (!current) fail("a value before the first step");
    const auto eq = line.find('=');
    if (eq == std::string::npos) fail("expected \"in.NAME=\", \"out.NAME=\" or \"note.NAME=\"");
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Only the first dot separates: "in.lake.26" gives kind "in" and name "lake.26". Without a dot
    // the name is empty and the line is refused below.
    const auto dot = key.find('.');
    const std::string kind = key.substr(0, dot), name = dot == std::string::npos ? "" : key.substr(dot + 1);
    if (name.empty()) fail("\"" + key + "\" names no input, output or note");
    if (kind == "in") current->in[name] = value;
    else if (kind == "out") current->out[name] = value;
    else if (kind == "note") current->note[name] = value;
    else fail("\"" + key + "\" is no input (in.), output (out.) or note (note.)");
  }
  return r;
}

const BuildRecord::Step* BuildRecord::find(const std::string& step) const {
  for (const auto& [name, s] : steps_)
    if (name == step) return &s;
  return nullptr;
}

BuildRecord::Step& BuildRecord::get(const std::string& step) {
  for (auto& [name, s] : steps_)
    if (name == step) return s;
  // Growing the vector can move the steps, so a reference from an earlier call must not be used
  // after this.
  steps_.emplace_back(step, Step{});
  return steps_.back().second;
}

std::optional<std::string> BuildRecord::whyRedo(const std::string& step, const StepInputs& inputs,
                                                const StepOutputs& outputs) const {
  const Step* s = find(step);
  // setNote can create a step that was never done, so a record without outputs counts as undone
  // whenever outputs are expected.
  if (!s || (s->out.empty() && !outputs.empty())) return std::string("not done yet");
  for (const auto& [key, value] : inputs) {
    auto it = s->in.find(key);
    if (it == s->in.end()) return key + " is new";
    if (it->second != value) return key + " changed";
  }
  for (const auto& [key, value] : s->in)
    if (!inputs.count(key)) return key + " is gone";
  // Hashing reads whole files, so it comes after the cheap map comparisons. Recorded outputs that
  // the caller does not list are not looked at.
  for (const auto& [name, path] : outputs) {
    auto it = s->out.find(name);
    std::error_code ec;
    if (it == s->out.end()) return name + " was not made";
    if (!fs::is_regular_file(path, ec)) return path.string() + " is missing";
    if (FileHash(path) != it->second) return path.string() + " was changed since it was made";
  }
  return std::nullopt;
}

void BuildRecord::markDone(const std::string& step, const StepInputs& inputs, const StepOutputs& outputs) {
  // Checked before get, so a refused input leaves the record as it was.
  for (const auto& [key, value] : inputs)
    if (!ValidKey(key) || value.find_first_of("\r\n") != std::string::npos)
      throw std::logic_error("record input '" + key + "' cannot be written");
  Step& s = get(step);
  s.in = inputs;
  s.out.clear();
  // Hashes what is on disk now, so the outputs must be complete before this call. The step's notes
  // are kept.
  for (const auto& [name, path] : outputs) s.out[name] = FileHash(path);
}

void BuildRecord::setNote(const std::string& step, const std::string& key, const std::string& value) {
  get(step).note[key] = value;
}

std::string BuildRecord::note(const std::string& step, const std::string& key) const {
  const Step* s = find(step);
  if (!s) return {};
  auto it = s->note.find(key);
  return it == s->note.end() ? std::string() : it->second;
}

std::string BuildRecord::outputHash(const std::string& step, const std::string& name) const {
  const Step* s = find(step);
  if (!s) return {};
  auto it = s->out.find(name);
  return it == s->out.end() ? std::string() : it->second;
}

void BuildRecord::forget(const std::string& step) {
  for (auto it = steps_.begin(); it != steps_.end(); ++it)
    if (it->first == step) {
      // Names are unique because get adds the steps; returning at once avoids using the iterator
      // that erase invalidates.
      steps_.erase(it);
      return;
    }
}

std::string BuildRecord::text() const {
  std::string t;
  for (const auto& [name, s] : steps_) {
    t += "[" + name + "]\r\n";
    for (const auto& [k, v] : s.in) t += "in." + k + "=" + v + "\r\n";
    for (const auto& [k, v] : s.out) t += "out." + k + "=" + v + "\r\n";
    for (const auto& [k, v] : s.note) t += "note." + k + "=" + v + "\r\n";
  }
  return t;
}

void BuildRecord::save(const fs::path& path) const { WriteFileAtomic(path, text()); }

}  // namespace tessaret
