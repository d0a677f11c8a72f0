// Child processes measured from outside: wall time around fork and wait4, the
// child's own CPU time and peak resident set from its rusage.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "Driver.h"
#include "Sqlite.h"

namespace vchx {

Measured Spawn(const std::vector<std::string>& argv, const std::string& registry, const std::string& outFile) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) throw BenchError("cannot open " + outFile);

  // What earlier runs and the fresh copies left in the page cache is written
  // out first, so that no run pays for another's write-back (the set-based
  // run writes the whole database at once; without a sync on commit that
  // reaches the disk during whichever run comes next).
  sync();

  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    close(out);
    throw BenchError("cannot start " + argv[0]);
  }
  if (pid == 0) {
    if (!registry.empty()) setenv("HELMSOR_REGISTRY", registry.c_str(), 1);
    dup2(out, 1);
    dup2(out, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out);
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) throw BenchError("lost child " + argv[0]);
  Measured m;
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  m.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.maxRssKb = ru.ru_maxrss;
  return m;
}

}  // namespace vchx
