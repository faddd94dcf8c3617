// Test helper: the game's executable run as a child process, its standard output and error read through one pipe.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

/// How a game is started beyond its options.
struct Launch {
  std::string folder;                ///< working folder; "" = this one's
  std::vector<std::string> env;      ///< "NAME=value" set, "NAME" removed
  rlim_t fileSizeLimit = RLIM_INFINITY;
};

/// The executable running headless, its standard output and error read through one pipe.
class Game {
 public:
  explicit Game(const std::vector<std::string>& options, const Launch& launch = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> args{CIV_EXE};
    args.insert(args.end(), options.begin(), options.end());
    // Everything the child needs is made before the fork: the tests start games from several threads.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string var = *e;
      const std::string name = var.substr(0, var.find('='));
      const bool changed = std::any_of(launch.env.begin(), launch.env.end(),
                                       [&](const std::string& c) { return c.substr(0, c.find('=')) == name; });
      if (!changed) env.push_back(var);
    }
    for (const std::string& c : launch.env)
      if (c.find('=') != std::string::npos) env.push_back(c);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(126);
      if (launch.fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Game() {
    if (pid_ > 0) Kill();
    if (out_ >= 0) close(out_);
  }
  /// Reads until the output holds text after position from, or the time is up; the position after it, or npos.
  size_t WaitFor(const std::string& text, size_t from = 0, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (const size_t at = output.find(text, from); at != std::string::npos) return at + text.size();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return std::string::npos;
    }
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  /// Asks the game to leave as a player would (it saves, prints its summary, exits).
  void Terminate() { kill(pid_, SIGTERM); }
  void Signal(int sig) { kill(pid_, sig); }
  /// Reads to the end; the exit status.
  int Wait() {
    while (ReadSome(120'000)) {
    }
    int raw = 0;
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  /// The rest of the line that starts after position at.
  std::string LineAt(size_t at) const { return output.substr(at, output.find('\n', at) - at); }

  std::string output;

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[8192];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    output.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int out_ = -1;
};
