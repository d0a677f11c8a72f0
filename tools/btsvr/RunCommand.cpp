// btsvr run: one run of a job library with the parameter file, reported as
// a sentence and the raw result strings, or as one JSON object (--json).
#include <stdlib.h>
#include <strings.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "Check.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "HostRun.h"
#include "JsonParams.h"
#include "RunLibrary.h"
#include "RunReport.h"
#include "platform/os/Env.h"

namespace btsvr {

namespace {

// Prints a refusal: one line on standard error, and the JSON object too
// when asked for.
int Refuse(bool json, int status, const std::string& why) {
  std::cerr << "btsvr: " << why << "\n";
  // The object goes to standard output and the sentence to standard error, so a script that parses
  // --json output still gets one document when the run is refused.
  if (json) std::cout << ReportJson(Refused(status, why)) << "\n";
  return status;
}

bool ReadParamsFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  // Opening a directory for reading can succeed on Linux, so the open stream alone does not prove
  // that the path is a file.
  if (!in || std::filesystem::is_directory(path)) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end is no failure. An empty file returns true with empty text and is left for
  // ParamsFromJson to judge.
  return !in.bad();
}

// The voucher job's library counts vouchers; any other counts records.
std::string NounOf(const std::string& library) {
  std::string name = std::filesystem::path(library).filename().string();
  // Compares the first 7 characters of the bare file name without regard to case, so
  // /jobs/vchx12s_a.so gives "vouchers" whatever its folder or ending.
  return strncasecmp(name.c_str(), "VCHX12S", 7) == 0 ? "vouchers" : "records";
}

}  // namespace

// Returns an empty string on success and when no file was given, otherwise the reason for the
// refusal.
std::string UseRegistry(const std::string& file) {
  if (file.empty()) return {};
  std::string why = RegistryFileProblem(file);
  if (!why.empty()) return "cannot read registry file " + file + ": " + why;
  // The path is made absolute so that it keeps its meaning if the working directory changes, and
  // the final 1 lets the option replace a value already in the environment.
  setenv("HELMSOR_REGISTRY", std::filesystem::absolute(file).string().c_str(), 1);
  return {};
}

int RunCommand(const std::vector<std::string>& args) {
  CommandLine cl(args, {{"library", true}, {"params", true}, {"registry", true}, {"json", false},
                        {"preview", false}, {"dry-run", false}, {"results", true}, {"commit-interval", true}});
  bool json = cl.Has("json");
  // With --json the rows are collected for ReportJson; printed directly they would break up the
  // single JSON document.
  CollectPreviewRows(json);
  helmsor::RunOptions options;
  options.preview = cl.Has("preview");
  options.dryRun = cl.Has("dry-run");
  options.resultsFile = cl.Value("results");
  // Usage errors leave by exception and become kExitUsage in main, so they produce no JSON object
  // even with --json.
  if (options.preview && options.dryRun) throw UsageError("--preview and --dry-run exclude each other");
  if (cl.Has("commit-interval")) {
    const std::string k = cl.Value("commit-interval");
    int value = 0;
    auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), value);
    // from_chars stops at the first character that does not fit, hence the test of end: "10x"
    // parses as 10 but ends early and is refused. An empty value or one too large for int sets ec.
    if (ec != std::errc() || end != k.data() + k.size() || value < 1)
      throw UsageError("--commit-interval needs a whole number of at least 1, not '" + k + "'");
    options.commitInterval = value;
  }
  std::string library = cl.Required("library", "run");
  std::string paramsFile = cl.Required("params", "run");

  std::string text;
  if (!ReadParamsFile(paramsFile, &text)) return Refuse(json, kExitNoInput, "cannot read parameter file " + paramsFile);
  helmsor::Variant params;
  try {
    params = ParamsFromJson(text);
  } catch (const ParamsError& e) {
    return Refuse(json, kExitBadParams, paramsFile + ": " + e.what() + " (see btsvr help params)");
  }

  std::string registryProblem = UseRegistry(cl.Value("registry"));
  if (!registryProblem.empty()) return Refuse(json, kExitConfig, registryProblem);

  auto started = std::chrono::steady_clock::now();
  RunResult r;
  // Installed after the refusals above, so until here a stop signal has its usual effect.
  InstallSafeStop();
  try {
    r = RunLibrary(library, params, options);
  } catch (const LibraryError& e) {
    return Refuse(json, kExitNoLibrary, e.what());
  }
  RunReport rep = Assess(r);
  rep.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rep.noun = NounOf(library);
  // The run itself records why its set-up failed (and leaves its record);
  // btsvr tells a configuration fault by its own status.
  std::string configProblem;
  // Other statuses already name their own cause, so the configuration is checked for these two
  // alone.
  if (rep.status == "errors" || rep.status == "raised") {
    helmsor::THelmsorIniS ini;
    std::vector<Finding> config = CheckConfiguration(ini);
    if (const Finding* f = FirstProblem(config)) {
      configProblem = "configuration: " + f->item + ": " + f->detail + " (see btsvr check)";
      // The finding replaces the exit status that Assess chose, while the status text stays
      // "errors" or "raised". An error message from the run itself is kept.
      rep.exitStatus = f->status;
      if (rep.error.empty()) rep.error = configProblem;
    }
  }
  if (json) {
    std::cout << ReportJson(rep) << "\n";
  } else {
    std::cout << LeadSentence(rep) << "\n" << FailedUnitLines(rep);
    std::cout << "result code: " << r.code << "\n";
    std::cout << "result message: " << r.message << "\n";
    PrintOutcome(r);
  }
  if (r.raised) std::cerr << "btsvr: the run raised: " << r.error << "\n";
  if (!configProblem.empty()) std::cerr << "btsvr: " << configProblem << "\n";
  return rep.exitStatus;
}

}  // namespace btsvr
