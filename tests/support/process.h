// Starts programs for end-to-end tests, skyecholog-cli above all, with the standard streams a
// test chooses, and collects what they print. No child outlives the object that started it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace sky::test {

// A child's standard stream: a descriptor of the test's, /dev/null, or no file at all.
constexpr int kNullStream = -1;
constexpr int kClosedStream = -2;

struct ChildStreams {
  int in = kNullStream;
  int out = kNullStream;
  int err = kNullStream;
  std::filesystem::path inFile;  // when not empty, standard input is read from this file
};

class ChildProcess {
 public:
  // Starts program (looked up on PATH when it has no slash) with args in the folder dir, with
  // SIGPIPE and SIGHUP at their default action, as a shell starts a command. environment
  // (NAME=VALUE each) is set on top of the test's own.
  ChildProcess(const std::string& program, std::vector<std::string> args,
               const std::filesystem::path& dir, const ChildStreams& streams,
               const std::vector<std::string>& environment = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (!streams.inFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.inFile.c_str(), O_RDONLY, 0);
    } else {
      Place(actions, streams.in, STDIN_FILENO, O_RDONLY);
    }
    Place(actions, streams.out, STDOUT_FILENO, O_WRONLY);
    Place(actions, streams.err, STDERR_FILENO, O_WRONLY);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
      const std::string variable = *v;
      bool replaced = false;
      for (const std::string& e : environment) {
        replaced = replaced || variable.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0;
      }
      if (!replaced) variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  // A child still running when the test ends (a failed assertion returned early) is killed, so
  // that it writes nothing into a folder that is being removed.
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // The exit status, or 128 + the signal that ended the process; -1 when none was started.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  static void Place(posix_spawn_file_actions_t& actions, int from, int to, int mode) {
    if (from >= 0) {
      posix_spawn_file_actions_adddup2(&actions, from, to);
    } else if (from == kClosedStream) {
      posix_spawn_file_actions_addclose(&actions, to);
    } else {
      posix_spawn_file_actions_addopen(&actions, to, "/dev/null", mode, 0);
    }
  }

  pid_t pid_ = -1;
};

struct ProcessResult {
  int status = -1;  // as ChildProcess::Wait gives it
  std::string out;
  std::string err;
};

// Runs program with args in dir to its end, standard input from inFile (or /dev/null), and
// collects standard output and standard error.
inline ProcessResult RunProcess(const std::string& program, std::vector<std::string> args,
                                const std::filesystem::path& dir,
                                const std::filesystem::path& inFile = {}) {
  ProcessResult result;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  ChildProcess child(program, std::move(args), dir, {kNullStream, out[1], err[1], inFile});
  ::close(out[1]);
  ::close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  result.status = child.Wait();
  return result;
}

// Runs `skyecholog-cli ARGS` in dir to its end, ARGS split into words as the shell splits them
// (so file names with blanks are quoted); standard input from stdinFile, else /dev/null.
inline ProcessResult RunCli(const std::filesystem::path& dir, const std::string& args,
                            const std::filesystem::path& stdinFile = {}) {
  return RunProcess("/bin/sh", {"-c", "exec '" SKYECHOLOG_CLI "' " + args}, dir, stdinFile);
}

}  // namespace sky::test
