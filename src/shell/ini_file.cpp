#include "shell/ini_file.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/safe_file.h"

// Only the single-byte interface is used; the template bodies come from the header itself.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace sky {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool ParseDigits(std::string_view digits, int base, uint64_t& magnitude) {
  if (digits.empty()) return false;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  return error == std::errc() && stop == end;
}

// SimpleIni writes bare LF; the file keeps CR LF. A CR already before an LF is not doubled.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') {
      if (!out.empty() && out.back() == '\r') out.pop_back();
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool ParseIniInteger(std::string_view text, int& value) {
  text = Trimmed(text);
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
  Impl() {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    ini.SetSpaces(false);
  }
  CSimpleIniA ini;
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

bool IniFile::Load(const std::filesystem::path& path, std::string* error) {
  impl_->ini.Reset();
  std::error_code code;
  if (!std::filesystem::exists(path, code) && !code) return true;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  LoadText(bytes);
  return true;
}

void IniFile::LoadText(std::string_view text) {
  impl_->ini.Reset();
  impl_->ini.SetUnicode(false);
  impl_->ini.LoadData(text.data(), text.size());
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str()) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const char* value = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  return value ? std::string(value) : std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const char* text = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  int value = 0;
  return text && ParseIniInteger(text, value) ? value : fallback;
}

bool IniFile::ReadSwitch(std::string_view section, std::string_view key, bool fallback) const {
  const char* text = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  return text ? std::strcmp(text, "On") == 0 : fallback;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                      std::string(value).c_str());
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteSwitch(std::string_view section, std::string_view key, bool on) {
  WriteString(section, key, on ? "On" : "Off");
}

std::string IniFile::Text() const {
  std::string text;
  impl_->ini.Save(text, false);
  return WithCrLf(text);
}

bool IniFile::Save(const std::filesystem::path& path, std::string* error) const {
  return WriteFileReplacing(path, Text(), error);
}

}  // namespace sky
