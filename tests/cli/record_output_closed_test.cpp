// The recorder whose standard output nobody reads any more (`record ... | head -1`) still
// records to the end and writes its table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "cli/cli_run.h"

extern char** environ;

namespace sky {
namespace {

namespace fs = std::filesystem;

// Runs skyecholog-cli in dir with its standard output a pipe whose reading end is closed
// already, and with the default action for SIGPIPE, as a shell pipeline would give it.
int RunWithOutputClosed(const fs::path& dir, std::vector<std::string> args) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::close(fds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  args.insert(args.begin(), SKYECHOLOG_CLI);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, SKYECHOLOG_CLI, &actions, &attributes, argv.data(), environ);
  ::close(fds[1]);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RecordCommand, AClosedStandardOutputStillGivesTheTable) {
  test::TempFolder dir("sky_record_closed_out");
  constexpr int kRate = 11025;
  // Three loud bursts, each closed by the quiet second after it.
  std::vector<uint8_t> samples(8 * kRate, 128);
  for (int second : {1, 3, 5}) {
    for (int i = 0; i < 2000; ++i) samples[second * kRate + 100 + i] = (i % 2) ? 220 : 36;
  }
  test::WriteWav8(dir.path() / "in.wav", kRate, samples);
  const int status = RunWithOutputClosed(
      dir.path(), {"record", "--input", "in.wav", "--table", "obs.evt", "--start-time",
                   "2026-12-14T21:59:00Z", "--auto-level", "off", "--stop-after", "1"});
  EXPECT_EQ(status, 0);
  const std::string table = test::ReadFileBytes(dir.path() / "obs.evt");
  ASSERT_GE(table.size(), 4u);
  EXPECT_EQ(table.substr(0, 4), std::string("\x03\0\0\0", 4));
  EXPECT_TRUE(fs::exists(dir.path() / "obs" / "14_12_2026_21-59_2.wav"));
}

}  // namespace
}  // namespace sky
