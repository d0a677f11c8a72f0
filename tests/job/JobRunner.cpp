/*
 * Runs one job either inside the test process or as a btsvr child process, and reports both
 * through the same Outcome. JobParams builds the job array for both ways: RunJob passes it to the
 * library's controller, while StartBtsvr writes it as JSON and WaitBtsvr recovers the result from
 * the program's output text. Both finish in ParseSummary, so tests compare the same fields. RunJob
 * changes HELMSOR_REGISTRY for the whole test process and leaves it set; StartBtsvr puts its own
 * value in the child's environment instead.
 */
#include "JobRunner.h"

#include <stdlib.h>

#include <memory>
#include <regex>
#include <stdexcept>

#include "support/HostEnv.h"

#include <nlohmann/json.hpp>

#include "support/Process.h"
#include "support/TestSupport.h"
#include "helmsor/SvrController.h"
#include "platform/values/CodePage.h"
#include "platform/os/Env.h"

namespace helmsor::test {

namespace {

Variant RunParams(const Variant& job, const std::string& logName) {
  return Variant::ArrayOf({Variant("Q"), Variant("DEMO"), Variant("DS"), job, Variant("DEMO"), Variant(logName)});
}

// The JSON form btsvr reads; conditions as {"range": [..]} / {"list": [..]}.
nlohmann::json Json(const Variant& v) {
  // An empty variant becomes null, and any other scalar is sent as text, so a number arrives as a
  // JSON string.
  if (v.IsEmpty()) return nullptr;
  if (!v.IsArray()) return v.AsString();
  std::string tag = v[0].IsString() ? v[0].AsString() : std::string();
  nlohmann::json items = nlohmann::json::array();
  // The tag is skipped because the object key replaces it: ["\x04", "a", "b"] starts at 1 and
  // gives {"range": ["a", "b"]}. An untagged array starts at 0 and keeps its first element.
  for (int32_t i = tag == "\x04" || tag == "\x05" ? 1 : 0; i <= v.HighBound(); ++i) items.push_back(Json(v[i]));
  if (tag == "\x04") return {{"range", items}};
  if (tag == "\x05") return {{"list", items}};
  return items;
}

}  // namespace

Variant Range(const Variant& lo, const Variant& hi) { return Variant::ArrayOf({Variant("\x04"), lo, hi}); }

Variant List(std::initializer_list<const char*> items) {
  std::vector<Variant> v{Variant("\x05")};
  for (const char* i : items) v.emplace_back(i);
  return Variant::ArrayOf(v);
}

// The positions are the contract with the job, so a new field cannot simply be inserted between
// them.
Variant JobParams(const JobArgs& a) {
  return Variant::ArrayOf({Variant("VCHX12"), a.mode, a.source, a.journalType, a.journalNo, a.createDate, a.creator,
                           Variant(a.log), Variant("")});
}

void ParseSummary(Outcome* o) {
  std::smatch m;
  static const std::regex summary("Commits: (\\d+) Records, RollBacks: (\\d+) Records");
  // The summary may stand anywhere in the message. Without a match both counts stay -1, which
  // keeps "no summary" distinct from "0 Records".
  if (std::regex_search(o->message, m, summary)) {
    o->commits = std::stoi(m[1]);
    o->rollbacks = std::stoi(m[2]);
  }
}

Outcome RunJob(const Installation& inst, const Variant& jobParams, const std::string& logName) {
  setenv("HELMSOR_REGISTRY", inst.RegistryFile().c_str(), 1);
  std::string path = BuiltLibrary("VCHX12S");
  std::unique_ptr<DynLib> lib = Env::Default()->LoadLibrary(path);
  auto get = reinterpret_cast<GetSvrControllerFunc>(lib->Symbol(HELMSOR_CONTROLLER_EXPORT));
  if (get == nullptr) throw std::runtime_error(path + " has no " HELMSOR_CONTROLLER_EXPORT);
  auto setHooks = reinterpret_cast<SetHostHooksFunc>(lib->Symbol(HELMSOR_SET_HOST_HOOKS));
  if (setHooks == nullptr) throw std::runtime_error(path + " has no " HELMSOR_SET_HOST_HOOKS);
  // The hooks are handed over before the controller is created, so none of its code runs without
  // them.
  setHooks(TestHostHooks());

  Outcome o;
  {
    // The inner block destroys the controller while lib is still held, since the controller's code
    // lives in that library.
    std::unique_ptr<TDLLBaseSvrController> ctl(get());
    ctl->Initialize();
    // An exception from Execute is recorded rather than passed on, so the code and message are
    // still read afterwards. One from Initialize leaves RunJob.
    try {
      ctl->Execute(RunParams(jobParams, logName));
    } catch (const std::exception& e) {
      o.raised = true;
      o.error = e.what();
    }
    o.code = WideToUtf8(ctl->GetResultCode());
    o.message = WideToUtf8(ctl->GetResultMessage());
    ctl->ReleaseBatch();
  }
  o.logFile = inst.LogDir() + "Q" + logName + ".htm";
  ParseSummary(&o);
  return o;
}

ProcessId StartBtsvr(const Installation& inst, const JobArgs& a, const std::string& logName,
                 const std::vector<std::string>& extra) {
  nlohmann::json params = {{"queue", "Q"},       {"company", "DEMO"},       {"user", "DS"},
                           {"job", Json(JobParams(a))}, {"connection", "DEMO"}, {"logName", logName}};
  const std::string& file = a.fileName.empty() ? logName : a.fileName;
  std::string paramsFile = inst.WorkDir() + file + ".json";
  WriteFile(paramsFile, params.dump());
  std::string out = inst.WorkDir() + file + ".out";
  std::string program = BuiltProgram("btsvr"), library = BuiltLibrary("VCHX12S");
  std::string registry = "HELMSOR_REGISTRY=" + inst.RegistryFile();

  std::vector<std::string> env;
  // Names are compared up to and including the '=', so "PATH=" does not match "PATHEXT=". Entries
  // of a.environment must therefore have the form NAME=value.
  auto overridden = [&a](const std::string& e) {
    if (e.rfind("HELMSOR_REGISTRY=", 0) == 0) return true;
    for (const std::string& mine : a.environment)
      if (e.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) return true;
    return false;
  };
  for (const std::string& e : CurrentEnvironment())
    if (!overridden(e)) env.push_back(e);
  env.push_back(registry);
  env.insert(env.end(), a.environment.begin(), a.environment.end());
  // The runAs command comes first and takes btsvr as its argument; when it is empty, btsvr itself
  // is the program started.
  std::vector<std::string> args = a.runAs;
  args.insert(args.end(), {program, "run", "--library", library, "--params", paramsFile});
  if (a.commitInterval > 0) args.insert(args.end(), {"--commit-interval", std::to_string(a.commitInterval)});
  args.insert(args.end(), extra.begin(), extra.end());
  return StartProcess(args, env, out);
}

Outcome WaitBtsvr(const Installation& inst, ProcessId pid, const std::string& logName, int* status) {
  *status = WaitProcess(pid);
  Outcome o;
  std::string text = ReadFile(inst.WorkDir() + logName + ".out");
  std::smatch m;
  // Each field takes the rest of its line and stays empty when the label is absent. The whole
  // output is kept in error, even for a successful run.
  if (std::regex_search(text, m, std::regex("result code: ([^\n]*)"))) o.code = m[1];
  if (std::regex_search(text, m, std::regex("result message: ([^\n]*)"))) o.message = m[1];
  if (std::regex_search(text, m, std::regex("results file: ([^\n]*)"))) o.resultsFile = m[1];
  o.error = text;
  o.logFile = inst.LogDir() + "Q" + logName + ".htm";
  ParseSummary(&o);
  return o;
}

Outcome RunBtsvr(const Installation& inst, const JobArgs& a, const std::string& logName,
                 const std::vector<std::string>& extra, int* status) {
  return WaitBtsvr(inst, StartBtsvr(inst, a, logName, extra), a.fileName.empty() ? logName : a.fileName, status);
}

std::vector<nlohmann::json> ReadResults(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::string text = ReadFile(file);
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    // A killed writer may leave its last line cut short (a long write is cut
    // at a page when the process is killed): a line without its newline is
    // not a line yet.
    if (end == std::string::npos) break;
    // Blank lines are skipped, as parsing an empty text would throw; a complete line that is
    // malformed still does.
    if (end > start) lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  }
  return lines;
}

}  // namespace helmsor::test
