#include "RunReport.h"

#include <regex>

#include <nlohmann/json.hpp>

#include "ExitStatus.h"

namespace btsvr {

namespace {

// The framework's no-rows text, as the result message carries it (UTF-8).
const char kNoRowsText[] = "\xE6\x97\xA0\xE7\xAC\xA6\xE5\x90\x88\xE7\x9A\x84\xE4\xBF\xA1\xE6\x81\xAF!!";

const char* StatusName(Outcome o) {
  switch (o) {
    case Outcome::Clean: return "ok";
    case Outcome::Errors: return "errors";
    case Outcome::Rollbacks: return "rolled_back";
    case Outcome::Raised: return "raised";
  }
  return "errors";
}

}  // namespace

bool FoundNothing(const RunResult& r) {
  return !r.raised && r.message.find(kNoRowsText) != std::string::npos &&
         r.message.find("Commits: 0 Records, RollBacks: 0 Records") != std::string::npos;
}

RunReport Assess(const RunResult& r) {
  RunReport rep;
  rep.resultCode = r.code;
  rep.resultMessage = r.message;
  rep.error = r.error;
  std::smatch m;
  static const std::regex summary("Commits: (\\d+) Records, RollBacks: (\\d+) Records");
  if (std::regex_search(r.message, m, summary)) {
    rep.commits = std::stoll(m[1]);
    rep.rollbacks = std::stoll(m[2]);
  }
  Outcome o = Judge(r);
  rep.status = StatusName(o);
  rep.exitStatus = static_cast<int>(o);
  if (FoundNothing(r)) {
    rep.status = "nothing_to_do";
    rep.exitStatus = kExitNothingToDo;
  }
  return rep;
}

RunReport Refused(int exitStatus, const std::string& why) {
  RunReport rep;
  rep.status = "refused";
  rep.exitStatus = exitStatus;
  rep.error = why;
  return rep;
}

std::string LeadSentence(const RunReport& r) {
  bool vouchers = r.noun == "vouchers";
  std::string see = r.logFile.empty() ? "." : ": see " + r.logFile;
  long long n = r.commits.value_or(0);
  std::string noun = n == 1 ? r.noun.substr(0, r.noun.size() - 1) : r.noun;
  std::string done = std::string(vouchers ? "Cancelled " : "Committed ") + std::to_string(n) + " " + noun;
  std::string back = r.rollbacks.value_or(0) ? ", " + std::to_string(*r.rollbacks) + " rolled back" : "";
  if (r.status == "ok" || r.status == "rolled_back") return done + back + see;
  if (r.status == "nothing_to_do")
    return std::string("Nothing to ") + (vouchers ? "cancel: no voucher" : "do: no record") + " matches the parameters" + see;
  if (r.status == "raised") return "The run failed: " + r.error;
  if (r.status == "refused") return "Refused: " + r.error;
  if (r.status == "stopped") return "Stopped: " + done + back + see;
  return "The run recorded errors (" + std::to_string(r.commits.value_or(0)) + " committed" + back +
         "): see the result message below" + (r.logFile.empty() ? "" : " and " + r.logFile);
}

std::string ReportJson(const RunReport& r) {
  using nlohmann::json;
  auto opt = [](const std::optional<long long>& v) { return v ? json(*v) : json(); };
  auto text = [](const std::string& s) { return s.empty() ? json() : json(s); };
  json j = {{"status", r.status},
            {"exitStatus", r.exitStatus},
            {"commits", opt(r.commits)},
            {"rollbacks", opt(r.rollbacks)},
            {"resultCode", text(r.resultCode)},
            {"resultMessage", text(r.resultMessage)},
            {"error", text(r.error)},
            {"log", text(r.logFile)},
            {"results", text(r.resultsFile)},
            {"elapsedSeconds", r.elapsedSeconds}};
  // Texts from the database or a file may hold bytes that are not UTF-8.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace btsvr
