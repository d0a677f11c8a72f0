// The safe stop on Linux: SIGINT and SIGTERM (HostRun.h).
#include <signal.h>
#include <unistd.h>

#include "HostRun.h"

namespace btsvr {

namespace {

void OnStopSignal(int sig) {
  if (RequestStop()) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  ssize_t ignored = write(STDERR_FILENO, kStopNotice, sizeof kStopNotice - 1);
  (void)ignored;
}

}  // namespace

void InstallSafeStop() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace btsvr
