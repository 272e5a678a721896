#include "shell/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/plain_text.h"
#include "common/safe_file.h"

namespace sky {
namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kBlanks = " \t";

bool ParseDigits(std::string_view digits, int base, uint64_t& magnitude) {
  if (digits.empty()) return false;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  return error == std::errc() && stop == end;
}

// A part of a line's text, by offsets, so that it stays valid while the text is edited.
struct Span {
  size_t begin = 0;
  size_t end = 0;
};

Span TrimmedSpan(std::string_view text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return {begin, end};
}

enum class LineKind { kVerbatim, kSection, kEntry };

// One line of the file without its line end. Lines that are neither a section header nor an
// entry (comments, blank lines, anything else) are only ever written back as they came.
struct IniLine {
  std::string text;
  LineKind kind = LineKind::kVerbatim;
  Span name;   // the section's name inside the brackets, or the entry's key
  Span value;  // the entry's value without the blanks around it

  std::string_view Part(Span span) const {
    return std::string_view(text).substr(span.begin, span.end - span.begin);
  }
  std::string_view Name() const { return Part(name); }
  std::string_view Value() const { return Part(value); }
};

IniLine ParseLine(std::string text) {
  IniLine line;
  line.text = std::move(text);
  const std::string_view t = line.text;
  const Span content = TrimmedSpan(t, 0, t.size());
  if (content.begin == content.end) return line;
  const char first = t[content.begin];
  if (first == ';' || first == '#') return line;
  if (first == '[') {
    const size_t close = t.find(']', content.begin + 1);
    if (close != kNone) {
      line.kind = LineKind::kSection;
      line.name = TrimmedSpan(t, content.begin + 1, close);
    }
    return line;
  }
  const size_t equals = t.find('=');
  if (equals == kNone) return line;
  const Span key = TrimmedSpan(t, 0, equals);
  if (key.begin == key.end) return line;
  line.kind = LineKind::kEntry;
  line.name = key;
  line.value = TrimmedSpan(t, equals + 1, t.size());
  return line;
}

// Splits at CR LF, LF or a lone CR; a line end at the very end opens no further line.
std::vector<IniLine> ParseLines(std::string_view text) {
  std::vector<IniLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t stop = std::min(text.find_first_of("\r\n", start), text.size());
    lines.push_back(ParseLine(std::string(text.substr(start, stop - start))));
    start = stop + (text.substr(stop, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

bool IsBlankLine(const IniLine& line) { return Trimmed(line.text, kBlanks).empty(); }

}  // namespace

bool ParseIniInteger(std::string_view text, int& value) {
  text = Trimmed(text, kBlanks);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(text.front() == '$' ? 1 : 2);
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    if (!ParseDigits(text, 16, magnitude) || magnitude > 0xFFFFFFFFull) return false;
    const auto bits = static_cast<uint32_t>(magnitude);
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  if (!ParseDigits(text, 10, magnitude)) return false;
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  value =
      negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

struct IniFile::Impl {
  std::vector<IniLine> lines;

  // Index of the first header of that name, or kNone.
  size_t FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == LineKind::kSection && SameIgnoringAsciiCase(lines[i].Name(), section))
        return i;
    }
    return kNone;
  }

  // One past the last line of the section whose header is at header.
  size_t SectionEnd(size_t header) const {
    size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != LineKind::kSection) ++end;
    return end;
  }

  // Index of the line the key is read from, or kNone.
  size_t FindEntry(std::string_view section, std::string_view key) const {
    const size_t header = FindSection(section);
    if (header == kNone) return kNone;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      if (lines[i].kind == LineKind::kEntry && SameIgnoringAsciiCase(lines[i].Name(), key))
        return i;
    }
    return kNone;
  }

  const IniLine* Entry(std::string_view section, std::string_view key) const {
    const size_t index = FindEntry(section, key);
    return index == kNone ? nullptr : &lines[index];
  }

  // Where a new key of the section goes: after its last entry, or right after its header.
  size_t InsertionPoint(size_t header) const {
    size_t point = header + 1;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      if (lines[i].kind == LineKind::kEntry) point = i + 1;
    }
    return point;
  }

  // A new section is set apart from the text before it by one blank line; blank lines already at
  // the end count towards it, and more of them stay as they were.
  void AppendSection(std::string_view section) {
    size_t blanks = 0;
    while (blanks < lines.size() && IsBlankLine(lines[lines.size() - 1 - blanks])) ++blanks;
    if (blanks < lines.size() && blanks == 0) lines.emplace_back();
    std::string header = "[";
    header.append(section).append("]");
    lines.push_back(ParseLine(std::move(header)));
  }
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

bool IniFile::Load(const std::filesystem::path& path, std::string* error) {
  impl_->lines.clear();
  std::error_code code;
  if (!std::filesystem::exists(path, code) && !code) return true;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error, kMaxIniFileBytes)) return false;
  LoadText(bytes);
  return true;
}

void IniFile::LoadText(std::string_view text) { impl_->lines = ParseLines(text); }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return impl_->Entry(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const IniLine* entry = impl_->Entry(section, key);
  return std::string(entry ? entry->Value() : fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const IniLine* entry = impl_->Entry(section, key);
  int value = 0;
  return entry && ParseIniInteger(entry->Value(), value) ? value : fallback;
}

bool IniFile::ReadSwitch(std::string_view section, std::string_view key, bool fallback) const {
  const IniLine* entry = impl_->Entry(section, key);
  return entry ? entry->Value() == "On" : fallback;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  auto& lines = impl_->lines;
  // Edited lines are parsed again, so what is held is always what a reload of Text() gives.
  const size_t entry = impl_->FindEntry(section, key);
  if (entry != kNone) {
    IniLine& line = lines[entry];
    std::string text = std::move(line.text);
    text.replace(line.value.begin, line.value.end - line.value.begin, value);
    line = ParseLine(std::move(text));
    return;
  }
  size_t header = impl_->FindSection(section);
  if (header == kNone) {
    impl_->AppendSection(section);
    header = lines.size() - 1;
  }
  const auto at = static_cast<std::ptrdiff_t>(impl_->InsertionPoint(header));
  std::string text(key);
  text.append("=").append(value);
  lines.insert(lines.begin() + at, ParseLine(std::move(text)));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteSwitch(std::string_view section, std::string_view key, bool on) {
  WriteString(section, key, on ? "On" : "Off");
}

std::string IniFile::Text() const {
  std::string text;
  for (const auto& line : impl_->lines) {
    text += line.text;
    text += kLineEnd;
  }
  return text;
}

bool IniFile::Save(const std::filesystem::path& path, std::string* error) const {
  return WriteFileReplacing(path, Text(), error);
}

}  // namespace sky
