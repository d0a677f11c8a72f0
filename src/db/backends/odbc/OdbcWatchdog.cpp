// The client side of the command time-out: a server that stops answering
// (frozen, or its machine gone without closing the connection) would keep a
// call waiting for ever, since the driver's time-out is the server's to
// enforce. The watchdog abandons the connection's sockets once a call has
// outlasted the time-out by the grace; the blocked call then fails as on a
// closed connection, and the connection counts as lost.
#include <chrono>

#include "db/backends/odbc/OdbcHandles.h"
#include "platform/os/Env.h"

namespace helmsor::db::odbc {

Watchdog::Watchdog(long timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watchdog::Watch(std::vector<int64_t> sockets) {
  std::lock_guard<std::mutex> lock(mutex_);
  sockets_ = std::move(sockets);
}

void Watchdog::Arm() {
  if (timeoutSeconds_ <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (sockets_.empty() || fired_) return;
  const auto now = std::chrono::steady_clock::now();
  // A time-out beyond the clock's range is no deadline at all (the sum
  // would wrap round to one already past).
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::time_point::max() - now);
  if (timeoutSeconds_ >= room.count() - kGraceSeconds) return;
  deadline_ = now + std::chrono::seconds(timeoutSeconds_ + kGraceSeconds);
  armed_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  // A thread that waits for a deadline already finds the new one when it
  // wakes; only one waiting for any call at all needs waking (once after an
  // idle spell, not once a statement).
  if (idle_) wake_.notify_all();
}

void Watchdog::Disarm() {
  if (timeoutSeconds_ <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  armed_ = false;
}

bool Watchdog::Armed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return armed_;
}

bool Watchdog::Fired() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fired_;
}

void Watchdog::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (!armed_) {
      idle_ = true;
      wake_.wait(lock);
      idle_ = false;
      continue;
    }
    if (wake_.wait_until(lock, deadline_) != std::cv_status::timeout) continue;
    if (!armed_ || stop_ || std::chrono::steady_clock::now() < deadline_) continue;
    fired_ = true;
    armed_ = false;
    for (int64_t s : sockets_) CurrentEnv()->AbandonStreamSocket(s);
  }
}

}  // namespace helmsor::db::odbc
