// Runs skyecholog-cli in a folder of its own and collects its output, for end-to-end tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sky::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `skyecholog-cli ARGS` with dir as its working folder; stdin from stdinFile when given.
inline CliResult RunCli(const std::filesystem::path& dir, const std::string& args,
                        const std::string& stdinFile = "") {
  const auto out = dir / ".cli-out";
  const auto err = dir / ".cli-err";
  std::string command = "cd '" + dir.string() + "' && '" SKYECHOLOG_CLI "' " + args + " >'" +
                        out.string() + "' 2>'" + err.string() + "'";
  command += stdinFile.empty() ? " </dev/null" : " <'" + stdinFile + "'";
  const int raw = std::system(command.c_str());
  CliResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An 8-bit unsigned mono PCM WAV file of the given samples.
inline void WriteWav8(const std::filesystem::path& path, int rate,
                      const std::vector<uint8_t>& samples) {
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string h = "RIFF";
  le(h, static_cast<uint32_t>(36 + samples.size()), 4);
  h += "WAVEfmt ";
  le(h, 16, 4);
  le(h, 1, 2);
  le(h, 1, 2);
  le(h, static_cast<uint32_t>(rate), 4);
  le(h, static_cast<uint32_t>(rate), 4);
  le(h, 1, 2);
  le(h, 8, 2);
  h += "data";
  le(h, static_cast<uint32_t>(samples.size()), 4);
  std::ofstream f(path, std::ios::binary);
  f.write(h.data(), static_cast<std::streamsize>(h.size()));
  f.write(reinterpret_cast<const char*>(samples.data()),
          static_cast<std::streamsize>(samples.size()));
}

}  // namespace sky::test
