/*
 * Starts children with posix_spawn, the streams set up as file actions, and collects their exit
 * status with waitpid. StartProcess returns the pid, which WaitProcess can reap once.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>

#include "support/Process.h"

extern char** environ;

namespace helmsor::test {

ProcessId StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const Streams& streams) {
  // Copies, because posix_spawn wants char* arrays; the pointers stay valid as long as args and
  // vars are not changed.
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> argp, envp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);
  for (auto& s : vars) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, streams.input.empty() ? "/dev/null" : streams.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, streams.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Descriptor 1 must be open already. Sharing it gives both streams one file offset, so neither
  // overwrites the other.
  if (streams.error.empty())
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  else
    posix_spawn_file_actions_addopen(&fa, 2, streams.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the opens, so relative stream paths still start from this process's folder.
  if (!streams.dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, streams.dir.c_str());
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number itself; errno is not used.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

int WaitProcess(ProcessId id) {
  int ws = 0;
  if (waitpid(static_cast<pid_t>(id), &ws, 0) != id) throw std::runtime_error("waitpid failed");
  // exit(3) gives 3; a child ended by a signal gives -1.
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

std::string TextAsWritten(std::string text) { return text; }

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace helmsor::test
