// btsvr demo: creates (or reuses) the demo installation and cancels its
// vouchers through the real job library, the same way "btsvr run" does.
#include "Demo.h"


#include <limits.h>
#include <stdlib.h>

#include <ctime>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "DemoData.h"
#include "DemoInstall.h"
#include "HostRun.h"
#include "Layout.h"
#include "DemoLang.h"
#include "RunLibrary.h"
#include "RunReport.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"

namespace btsvr {

namespace {

// The initial values are the defaults. ParseOptions hands vouchers, mode and source back as
// fallbacks, so a default is changed here and in the demo's usage text in Help.cpp, which repeats
// it.
struct Options {
  std::string dir;
  int vouchers = 18;
  std::string mode = "1";
  std::string source = "0";
  std::string log = "Y";
  std::string lang;  // "" keeps the installation's language
  // Tells an explicit "--vouchers 18" from the default, so that the notice about a reused
  // installation appears when the option was really given.
  bool vouchersGiven = false;
  bool installOnly = false;  // create the installation, cancel nothing
  helmsor::RunOptions run;   // --preview, --dry-run
};

// The same status as kExitUsage in ExitStatus.h. The two must stay equal, because the help text
// lists that one.
constexpr int kUsage = 64;
// The largest sample the demo generates.
constexpr long kMaxDemoVouchers = 100000;

int Usage(const std::string& why) {
  std::cerr << "btsvr: " << why << "\n";
  PrintCommandHelp("demo", std::cerr);
  return kUsage;
}

// Turns a UsageError, whether from the parser, a getter or the language check, into false with its
// text in why; other exceptions pass through. On false, o may be half filled and is not to be
// used.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* why) {
  try {
    CommandLine cl(args, {{"dir", true}, {"vouchers", true}, {"mode", true}, {"source", true}, {"log", true},
                          {"install-only", false}, {"preview", false}, {"dry-run", false}, {"lang", true}});
    o->installOnly = cl.Has("install-only");
    o->dir = cl.Value("dir");
    // The upper bound of 100000 is what makes the cast from long to int lossless.
    o->vouchers = static_cast<int>(cl.Number("vouchers", 1, kMaxDemoVouchers, o->vouchers));
    o->vouchersGiven = cl.Has("vouchers");
    o->mode = cl.Value("mode", o->mode);
    o->source = cl.Value("source", o->source);
    o->log = cl.YesNo("log", true) ? "Y" : "N";
    o->run.preview = cl.Has("preview");
    o->run.dryRun = cl.Has("dry-run");
    o->lang = cl.Value("lang");
    // Has is asked first because an absent --lang also yields an empty string, which means "keep
    // the installation's language" and must not be refused.
    if (cl.Has("lang") && LanguageCodePage(o->lang).empty()) throw UsageError("--lang wants CHS, CHT or ENG");
  } catch (const UsageError& e) {
    // The comma operator stores the text first and then returns false.
    return *why = e.what(), false;
  }
  return true;
}

// realpath resolves links and relative parts but fails for a path that does not exist, so a new
// folder has to be created before it is passed here. The trailing separator lets callers append
// file names directly.
std::string AbsoluteFolder(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) throw DemoError("cannot resolve folder " + path);
  return helmsor::IncludeTrailingSeparator(buf);
}

std::string NewTempFolder() {
  std::string templ = helmsor::CurrentEnv()->TempDir() + "helmsor-demo-XXXXXX";
  // mkdtemp replaces the six X in place, so templ holds the real folder name afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw DemoError("cannot create a folder below " + templ);
  return templ;
}

std::string RunStamp() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

// Called when DemoInstalled misses at least one of its four files, for example when main.db is
// there but DEMO.db is not. Both databases go, so that creation starts from nothing. SQLite's side
// files must go with them: a leftover journal or write-ahead log could be taken as belonging to
// the new database.
void RemovePartialInstallation(const DemoPaths& p) {
  helmsor::Env* env = helmsor::CurrentEnv();
  for (const std::string& db : {p.mainDb(), p.companyDb()})
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      if (env->FileExists(db + suffix)) env->RemoveFile(db + suffix);
}

// Counts every open voucher, including those a cancellation leaves alone, such as one of an
// unexpected source type, so the figure need not reach zero.
const char kOpenVouchers[] = "SELECT COUNT(*) FROM ACTTA WHERE TA010='N'";
// Each condition drops one kind of row the job must leave alone: the inner join a header without
// its voucher row, TA014 a header not journalised, TA010 a voucher already void, and the list an
// unexpected source type.
const char kGeneratedHeaders[] =
    "SELECT COUNT(*) FROM AJSTA J JOIN ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 "
    "WHERE J.TA014='Y' AND C.TA010='N' AND J.TA015 IN ('NR','NP','81','82','84','85','86','87','88')";

}  // namespace

int RunDemo(const std::vector<std::string>& args) {
  Options o;
  std::string why;
  if (!ParseOptions(args, &o, &why)) return Usage(why);
  if (o.run.preview && o.run.dryRun) return Usage("--preview and --dry-run exclude each other");

  helmsor::Env* env = helmsor::CurrentEnv();
  Layout layout = ProgramLayout();
  std::string libDir = AbsoluteFolder(layout.libDir);
  std::string library = libDir + helmsor::PlatformLibraryName("VCHX12S.dll");
  // Checked before any folder is made, so a missing library leaves nothing behind.
  if (!env->FileExists(library)) throw DemoError("the job library " + library + " is not built");

  if (o.dir.empty()) o.dir = NewTempFolder();
  env->CreateDirs(o.dir);
  DemoPaths p{AbsoluteFolder(o.dir)};
  if (DemoInstalled(p)) {
    std::cout << "Using the demo installation in " << p.dir << "\n";
    if (o.vouchersGiven) std::cout << "  (--vouchers applies to a new installation only)\n";
  } else {
    RemovePartialInstallation(p);
    CreateDemoInstallation(p, libDir, o.vouchers);
    std::cout << "Created the demo installation in " << p.dir << " (company " << kDemoCompany << ", "
              << o.vouchers << " generated vouchers)\n";
  }
  // Applies to a reused installation as well, so a later run can switch its language.
  if (!o.lang.empty()) {
    InstallLanguage(p, AbsoluteFolder(layout.langDir), o.lang);
    std::cout << "Language " << o.lang << ": interface code page " << LanguageCodePage(o.lang) << "\n";
    // A BIG5 interface converts the GB-designed windows through the
    // translation library, found as the translator finds it: beside the
    // program (the Windows build's place), else beside the job library.
    if (LanguageCodePage(o.lang) == "950") {
      std::string translator = env->ExecutableDir() + helmsor::PlatformLibraryName("Dodaradadi.dll");
      if (!env->FileExists(translator)) translator = libDir + helmsor::PlatformLibraryName("Dodaradadi.dll");
      if (!env->FileExists(translator)) throw DemoError("the translation library " + translator + " is not built");
      std::cout << "Translation library: " << translator << "\n";
    }
  }
  // Leaves before the environment is set and the job is run. The printed path is the one to give
  // to "btsvr run --registry".
  if (o.installOnly) {
    std::cout << "registry file: " << p.registry() << "\n";
    return 0;
  }
  // Must precede RunLibrary, because the registry is looked up through this variable during the
  // run. The last argument replaces a value inherited from the shell.
  setenv("HELMSOR_REGISTRY", p.registry().c_str(), 1);

  long long openBefore = DemoCount(p, kOpenVouchers);
  long long generatedBefore = DemoCount(p, kGeneratedHeaders);
  // Each run gets a log file of its own.
  std::string logName = RunStamp();
  // The stamp is exact to the second, so a second run within the same second finds its file taken
  // and tries the stamp with "_2", then "_3". The stamp is read afresh in each round.
  for (int n = 2; env->FileExists(p.logDir() + "DEMO" + logName + ".htm"); ++n)
    logName = RunStamp() + "_" + std::to_string(n);
  // The job is positional: the four empty variants hold places 3 to 6, so that the log flag lands
  // at index 7. Leaving one out would shift everything after it.
  helmsor::Variant job = helmsor::Variant::ArrayOf({helmsor::Variant("VCHX12"), helmsor::Variant(o.mode),
                                                     helmsor::Variant(o.source), helmsor::Variant(),
                                                     helmsor::Variant(), helmsor::Variant(), helmsor::Variant(),
                                                     helmsor::Variant(o.log), helmsor::Variant("")});
  helmsor::Variant params = helmsor::Variant::ArrayOf(
      {helmsor::Variant("DEMO"), helmsor::Variant(kDemoCompany), helmsor::Variant(kDemoUser), job,
       helmsor::Variant(kDemoCompany), helmsor::Variant(logName)});

  std::cout << "Cancelling vouchers (cancel mode " << o.mode << ", source type " << o.source << ") with "
            << library << "\n";
  // Installed before the run, so that a stop signal arriving during it ends the job after the unit
  // in hand.
  InstallSafeStop();
  RunResult r = RunLibrary(library, params, o.run);
  long long openAfter = DemoCount(p, kOpenVouchers);
  long long generatedAfter = DemoCount(p, kGeneratedHeaders);

  RunReport report = Assess(r);
  report.noun = "vouchers";
  // Nothing to cancel is told below, with the counts that explain it.
  if (!FoundNothing(r)) std::cout << LeadSentence(report) << "\n" << FailedUnitLines(report);
  std::cout << "result code: " << r.code << "\n"
            << "result message: " << r.message << "\n";
  if (r.raised) std::cout << "the run raised: " << r.error << "\n";
  PrintOutcome(r);
  std::cout << "open vouchers: " << openBefore << " before, " << openAfter << " after\n"
            << "notes journal headers with an open voucher: " << generatedBefore << " before, " << generatedAfter
            << " after\n";
  // A second run over the same installation finds nothing: that is success.
  if (FoundNothing(r)) {
    // A count of zero before the run proves that no generated voucher was left. Otherwise the
    // parameters excluded the rest, for example --source 6 when just other types are still open,
    // and no reason is given.
    std::cout << "Nothing to cancel: no open voucher matches the job parameters"
              << (generatedBefore == 0 ? " (an earlier run has cancelled them all).\n" : ".\n");
    // Deliberately not report.exitStatus: the demo answers 0 here, not kExitNothingToDo.
    return 0;
  }
  return report.exitStatus;
}

}  // namespace btsvr
