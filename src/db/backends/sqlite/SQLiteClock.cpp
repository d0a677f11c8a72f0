// The command time-out of SQLite statements, through the engine's progress
// callback.
#include <sqlite3.h>

#include <chrono>

#include "db/backends/sqlite/SQLiteBackend.h"

namespace helmsor::db::sqlite {

namespace {

// Virtual-machine steps between two looks at the clock: often enough that a
// statement stops within a few milliseconds of its deadline, rarely enough
// that reading the clock costs nothing measurable.
constexpr int kStepsPerCheck = 10000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void StatementClock::Install(sqlite3* db) {
  if (timeoutMs_ > 0) sqlite3_progress_handler(db, kStepsPerCheck, &StatementClock::OnProgress, this);
}

// The deadline is set at the statement's first callback, a few thousand
// steps after it started: most statements end before that, and then the
// clock is never read for them.
int StatementClock::OnProgress(void* p) {
  auto* clock = static_cast<StatementClock*>(p);
  if (!clock->running_) return 0;
  const int64_t now = NowNs();
  if (clock->deadlineNs_ == 0) {
    clock->deadlineNs_ = now + int64_t{clock->timeoutMs_} * 1000000;
    return 0;
  }
  if (now < clock->deadlineNs_) return 0;
  clock->expired_ = true;
  return 1;  // interrupts the statement: SQLITE_INTERRUPT
}

StatementClock::Running::Running(StatementClock* clock) : clock_(clock && clock->timeoutMs_ > 0 ? clock : nullptr) {
  if (!clock_) return;
  clock_->running_ = true;
  clock_->expired_ = false;
  clock_->deadlineNs_ = 0;  // set at the first callback
}

StatementClock::Running::~Running() {
  if (clock_) clock_->running_ = false;
}

}  // namespace helmsor::db::sqlite
