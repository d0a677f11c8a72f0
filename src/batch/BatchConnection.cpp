// The database's truth when the connection to it fails: a database that
// cannot be reached stops the run with the cause as its first text; a
// connection lost in the middle of a run is made again once, and the run
// stops when that fails; a commit whose answer was lost is in doubt until
// the database has been asked whether the unit took effect. No unit is ever
// reported rolled back that the database holds committed.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "batch/BaseBatchSD.h"
#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {
// Between two tries to connect again.
constexpr int64_t kReconnectPauseMicros = 500000;
}  // namespace

std::string EngineReason(const std::exception& e) {
  std::string text = e.what();
  if (const auto* engine = dynamic_cast<const EDBEngineError*>(&e))
    if (!engine->Errors().empty() && !Trim(engine->Errors().front().message).empty())
      text = engine->Errors().front().message;
  // The first line says it; drivers add advice on further lines.
  text = text.substr(0, text.find('\n'));
  // A server's severity word is no part of the reason.
  if (size_t fatal = text.find("FATAL:"); fatal != std::string::npos) text = text.substr(fatal + 6);
  std::string line;
  for (char c : text) {
    bool blank = static_cast<unsigned char>(c) <= ' ';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  return Trim(line);
}

void TdmBatch::Unreachable(const std::string& why) {
  if (!FLedger.unreachable.empty()) return;
  FLedger.unreachable = why + "; see btsvr check";
  AddError(FLedger.unreachable);
  WriteLog(FLedger.unreachable);
}

// One reconnection, tried for up to MainConnectionTimeOut: a server that
// restarts is back within it, one that is gone refuses every try.
bool TdmBatch::RestoreConnection(const std::string& why) {
  if (FLedger.connectionLost) return false;
  WriteLog("The connection to the database was lost (" + why + "); connecting again");
  Env* env = CurrentEnv();
  const int64_t deadline = env->SteadyMicros() + int64_t{std::max(FConnectTimeOut, 0)} * 1000000;
  for (;;) {
    try {
      dbBatch.Reconnect();
      ForgetServerClock();
      WriteLog("Connected to the database again");
      return true;
    } catch (const std::exception& e) {
      if (env->SteadyMicros() + kReconnectPauseMicros < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(kReconnectPauseMicros));
        continue;
      }
      FLedger.connectionLost = true;
      Unreachable("lost the connection to the main database " + FMainDBName + " (" + FLostReason +
                  ") and cannot connect again: " + EngineReason(e));
      return false;
    }
  }
}

TdmBatch::UnitEnd TdmBatch::AfterConnectionLoss(UnitEnd end, void (TdmBatch::*work)(), std::string* reason) {
  const std::string lost = *reason;
  if (!RestoreConnection(lost)) {
    *reason = end == UnitEnd::InDoubt
                  ? "the commit was sent but its answer was lost with the connection (" + lost +
                        "); the database could not be asked whether it took effect"
                  : "the connection to the database was lost: " + lost;
    return end == UnitEnd::InDoubt ? UnitEnd::InDoubt : UnitEnd::Failed;
  }
  if (end == UnitEnd::InDoubt) {
    UnitCheck held = UnitCheck::Unknown;
    try {
      held = UnitTookEffect();
    } catch (const std::exception& e) {
      WriteLog(std::string("Whether the unit took effect cannot be read: ") + e.what());
    }
    if (held == UnitCheck::TookEffect) {
      WriteLog("The commit's answer was lost (" + lost + "); the database holds the unit committed");
      return UnitEnd::Committed;
    }
    if (held == UnitCheck::Unknown) {
      *reason = "the commit was sent but its answer was lost with the connection (" + lost +
                "); the database cannot tell whether it took effect";
      return UnitEnd::InDoubt;
    }
    WriteLog("The commit's answer was lost (" + lost + "); the database does not hold the unit: it is done again");
  }
  // The unit's work is not in the database: it is done again, once.
  UnitEnd again = RunUnit(work, reason);
  if (again == UnitEnd::Lost || again == UnitEnd::InDoubt) {
    // Lost twice in a row: the server is not to be relied on; the run stops.
    FLedger.connectionLost = true;
    Unreachable("lost the connection to the main database " + FMainDBName + " twice in a row (" + FLostReason + ")");
    if (again == UnitEnd::Lost) return UnitEnd::Failed;
    *reason = "the commit was sent but its answer was lost with the connection (" + *reason +
              "); the database could not be asked whether it took effect";
  }
  return again;
}

}  // namespace helmsor
