// An INI text file held in memory line by line: names match without regard to case, a written
// key replaces its value where it stands, and every other line (comments, blank lines, lines it
// cannot read) is written back as it was. The settings file is read and written through it;
// values are the file's own bytes (code page 1251).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sky {

// An integer as the settings file may hold it: optional sign, then decimal digits or hexadecimal
// digits after "0x", "0X" or "$". Decimal must fit 32 bits signed; hexadecimal may use all 32
// bits (0xFFFFFFFF is -1). Blanks around the text are allowed. False for anything else.
bool ParseIniInteger(std::string_view text, int& value);

// The largest INI file read: far beyond any settings file, and a bound on what a wrong path
// (a device, a log) can make the program read.
inline constexpr uint64_t kMaxIniFileBytes = uint64_t{16} << 20;

class IniFile {
 public:
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the content with the file at path. A missing file is an empty one (true); a file
  // that exists but cannot be read, is no regular file or is larger than kMaxIniFileBytes gives
  // false and the reason, and leaves the content empty.
  bool Load(const std::filesystem::path& path, std::string* error = nullptr);
  // Replaces the content with INI text (either line end).
  void LoadText(std::string_view text);

  // A key is looked up in the first section of that name, and there its first line counts;
  // later ones are kept in the file but not read. The value is read without the blanks around it.
  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // fallback when the key is missing or its text is no integer (ParseIniInteger).
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // A switch is on only when its text is exactly "On"; a missing key gives fallback.
  bool ReadSwitch(std::string_view section, std::string_view key, bool fallback) const;

  // Replaces the value text of the line the key is read from (the key keeps its spelling), or
  // adds the key after the last entry of its section, or adds the section (spelled as given) at
  // the end, two blank lines after the text before it. value is one line of text.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteSwitch(std::string_view section, std::string_view key, bool on);

  // The whole file as it would be written, lines ending in CR LF.
  std::string Text() const;
  // Writes Text() to path through a temporary file, so a failed write leaves the old file.
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
