// Every file the headless commands write keeps its protection: a write-protected table, report
// or export, and a FIFO or a device node where a file would go, are refused with a message that
// names the file, a non-zero exit and the target exactly as it was. The recorder refuses before
// it takes any audio, not after hours of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <string>
#include <vector>

#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;
const std::string kFixed =
    " --auto-level off --trigger-level 20 --stop-after 1 --filter none --pulse-filter off "
    "--start-time 2026-12-14T21:59:00Z";
const std::string kTable =
    std::string("\1\0\0\0", 4) + "\1" + "1" + "\x12" + "14_12_2026_21-59_0" + "\5 0.50";

// A command that hangs (on a FIFO, say) is killed after a while and shows as status 137.
test::ProcessResult RunCliWithin(const fs::path& dir, const std::string& args) {
  return test::RunProcess("/bin/sh", {"-c", "exec timeout -s KILL 30 '" SKYECHOLOG_CLI "' " + args},
                          dir);
}

size_t WavFilesUnder(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".wav" && entry.path().filename() != "in.wav") ++count;
  }
  return count;
}

enum class Target { kReadOnly, kFifo, kDevice, kLinkToDevice, kFolder };

// Puts the kind of target at path; false when this user may not make it (a device node).
bool Make(Target target, const fs::path& path) {
  switch (target) {
    case Target::kReadOnly:
      test::WriteFileBytes(path, kTable);
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      return true;
    case Target::kFifo:
      return ::mkfifo(path.c_str(), 0666) == 0;
    case Target::kDevice:
      // A node like /dev/null's, of the test's own: replacing it would harm nothing else.
      return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Target::kLinkToDevice:
      if (::mknod((path.string() + ".node").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return false;
      }
      fs::create_symlink(path.filename().string() + ".node", path);
      return true;
    case Target::kFolder:
      return fs::create_directory(path);
  }
  return false;
}

const char* Refusal(Target target) {
  switch (target) {
    case Target::kReadOnly:
      return ": write-protected (mode 0444)";
    case Target::kFifo:
      return ": not a regular file (a FIFO)";
    case Target::kDevice:
      return ": not a regular file (a device)";
    case Target::kLinkToDevice:
      return "): not a regular file (a device)";
    case Target::kFolder:
      return ": not a regular file (a folder)";
  }
  return "";
}

TEST(ProtectedFiles, AreRefusedByEveryCommandThatWouldWriteThemAndStayAsTheyWere) {
  struct Case {
    std::string command;
    std::string target;  // relative to the test's folder
    Target kind;
    std::string message;  // besides the target's name and the refusal
  };
  const std::string record = "record --input in.wav" + kFixed;
  const std::vector<Case> cases = {
      {record + " --table t.evt", "t.evt", Target::kReadOnly, "nothing is recorded"},
      {record, "noname.evt", Target::kReadOnly, "nothing is recorded"},
      {record + " --station-dir s", "s/2026-12.evt", Target::kReadOnly, "nothing is recorded"},
      {record + " --table new.evt --metrics m.prom", "m.prom", Target::kFifo, "--metrics "},
      {record + " --table new.evt --metrics m.prom", "m.prom", Target::kDevice, "--metrics "},
      {record + " --table new.evt --metrics m.prom", "m.prom", Target::kLinkToDevice,
       "m.prom (a link to "},
      {record + " --table new.evt --metrics m.prom", "m.prom", Target::kFolder, ""},
      {"report t.evt", "t.rep", Target::kReadOnly, "Невозможно открыть t.rep"},
      {"report t.evt", "t.rep", Target::kFifo, "Невозможно открыть t.rep"},
      {"report t.evt", "t.rep", Target::kDevice, "Невозможно открыть t.rep"},
      {"export --csv --force t.evt", "t.csv", Target::kFifo, ""},
      {"export --csv --force t.evt", "t.csv", Target::kReadOnly, ""},
      {"view in.wav --mode oscillogram --png out.png", "out.png", Target::kFifo, ""},
      {"view in.wav --mode oscillogram --png out.png", "out.png", Target::kDevice, ""},
  };
  int deviceCasesLeftOut = 0;
  for (const Case& c : cases) {
    test::TempFolder dir("sky_protected_files");
    test::WriteWav8(dir / "in.wav", kRate,
                    GenerateBursts(kRate, 5 * kRate, {{kRate + 100, 3000, 60, 1000}}));
    fs::create_directory(dir / "s");
    if (c.target != "t.evt") test::WriteFileBytes(dir / "t.evt", kTable);
    if (!Make(c.kind, dir / c.target)) {
      ++deviceCasesLeftOut;
      continue;
    }
    const auto before = fs::symlink_status(dir / c.target);
    const std::string bytesBefore =
        fs::is_regular_file(dir / c.target) ? test::ReadFileBytes(dir / c.target) : "";

    const auto r = RunCliWithin(dir.path(), c.command);
    EXPECT_EQ(r.status, 1) << c.command << " onto " << c.target << ": " << r.err;
    // A link is named as given, with the file it leads to.
    const std::string name = fs::path(c.target).filename().string();
    const std::string refused =
        c.kind == Target::kLinkToDevice ? name + ".node" + Refusal(c.kind) : name + Refusal(c.kind);
    EXPECT_NE(r.err.find(refused), std::string::npos) << c.command << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << ": " << r.err;
    const auto after = fs::symlink_status(dir / c.target);
    EXPECT_EQ(after.type(), before.type()) << c.command << " onto " << c.target;
    EXPECT_EQ(after.permissions(), before.permissions()) << c.command << " onto " << c.target;
    if (!bytesBefore.empty()) {
      EXPECT_EQ(test::ReadFileBytes(dir / c.target), bytesBefore) << c.command;
    }
    // The recorder took no audio: no event file, no new table.
    EXPECT_EQ(WavFilesUnder(dir.path()), 0u) << c.command;
    EXPECT_FALSE(fs::exists(dir / "new.evt")) << c.command;
  }
  if (deviceCasesLeftOut > 0) {
    std::printf("%d device-node cases left out: only root may make a node\n", deviceCasesLeftOut);
  }
}

}  // namespace
}  // namespace sky
