// Child processes through posix_spawn: no shell ever parses an argument.
#include "engine/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

// FindOnPath searches the folders of PATH for an executable, and Spawn starts a program without
// waiting for it, recording its pid in a list guarded by a mutex. ReapChildren polls that list and
// forgets the children that have ended; Spawn calls it first, so ended children do not pile up
// between launches.
extern char** environ;

namespace engine::process {
namespace {

std::mutex g_childrenMutex;
std::vector<pid_t> g_children;

}  // namespace

std::filesystem::path FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string dirs(path);
  size_t begin = 0;
  // For "/a::/b" begin takes the values 0, 3 and 4; the entry at 3 is empty and skipped.
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry would mean the working folder: never searched.
    if (end > begin) {
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(begin, end - begin)) / name;
      // With an error code, a folder that cannot be examined counts as no match instead of
      // throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    begin = end + 1;
  }
  return {};
}

bool Spawn(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error) {
  // This must come before the lock below, since ReapChildren takes the same non-recursive mutex.
  ReapChildren();
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program.string());
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(owned.size() + 1);
  // The pointers refer into owned, so they are taken only once it is complete; growing it later
  // could move the strings.
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error code directly, so the message uses rc and not errno.
  const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    if (error != nullptr) *error = std::string("cannot start ") + program.string() + ": " + std::strerror(rc);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_childrenMutex);
  g_children.push_back(pid);
  return true;
}

int ReapChildren() {
  std::lock_guard<std::mutex> lock(g_childrenMutex);
  std::erase_if(g_children, [](pid_t pid) {
    int status = 0;
    // WNOHANG returns 0 for a child still running, which stays listed. ECHILD means there is
    // nothing left to wait for, so that pid is dropped too.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
  return static_cast<int>(g_children.size());
}

}  // namespace engine::process
