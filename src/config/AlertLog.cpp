// The library's own alert log and the error report written to it.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "config/HelmsorINI.h"
#include "config/LibServer.h"
#include "helmsor/Exceptions.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

// "Log" below a base folder, without doubling the separator.
std::string LogFolder(const std::string& base) { return IncludeTrailingSeparator(base) + "Log"; }

// The library's own exceptions name themselves through ClassName(); for the others the name comes
// from run-time type information, demangled so that the log shows std::runtime_error rather than
// St13runtime_error.
std::string ClassNameOf(const std::exception& e) {
  if (auto* he = dynamic_cast<const Exception*>(&e)) return he->ClassName();
  const char* raw = typeid(e).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it
  // fails, the raw name is returned, so the report still names a type.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

// Pads to at least two digits and cuts nothing: 1 gives "01", 12 gives "12", 100 gives "100".
std::string TwoDigits(size_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.2zu", n);
  return buf;
}

// With kind "EInOutError", n 1, code 5 and message "Denied" the result is "EInOutError Error 01:
// Code: 5, Message: Denied". n counts from 1.
std::string DetailLine(const char* kind, size_t n, long long code, const std::string& message) {
  return std::string(kind) + " Error " + TwoDigits(n) + ": Code: " + std::to_string(code) +
         ", Message: " + message;
}

}  // namespace

namespace {

// The installation's folder for the alert log, or empty when there is none.
std::string InstallationFolder() {
  const Registry& reg = CurrentEnv()->GetRegistry();
  std::string result;
  if (reg.KeyExists(RegRoot::LocalMachine, kHelmsorRegKey)) {
    reg.ReadString(RegRoot::LocalMachine, kHelmsorRegKey, "ClientPath", &result);
    // ServerPath is asked for only when ClientPath gave nothing, so on a machine with both entries
    // the client's folder wins.
    if (result.empty()) reg.ReadString(RegRoot::LocalMachine, kHelmsorRegKey, "ServerPath", &result);
  }
  return result;
}

}  // namespace

// Gives the base folder, without the "Log" that WriteAlertLog puts below an installation's folder.
// Empty means that neither an installation nor a state folder was found, or that the lookup
// raised.
std::string GetAlertLogFolder() noexcept {
  try {
    std::string result = InstallationFolder();
    if (!result.empty()) return result;
    std::string state = CurrentEnv()->StateDir();
    return state.empty() ? state : state + "helmsor" + kPathSep;
  } catch (...) {
    return {};
  }
}

// Creates the folder on first use and appends one stamped line ended by CR LF. Every exception
// becomes false, so callers that are already handling an error get no second one.
bool AppendAlertLine(const std::string& folder, const std::string& fileName, const std::string& stamp,
                     const std::string& text) noexcept {
  try {
    Env* env = CurrentEnv();
    if (!env->DirExists(IncludeTrailingSeparator(folder))) env->CreateDirs(IncludeTrailingSeparator(folder));
    env->AppendFile(IncludeTrailingSeparator(folder) + fileName, "[" + stamp + "] " + text + "\r\n");
    return true;
  } catch (...) {
    return false;
  }
}

bool WriteAlertLog(const std::string& text) noexcept {
  try {
    // One clock reading serves the file name and the stamp, so a line written around midnight lies
    // in the file of the day it shows.
    double now = Now();
    // Without an installation the log is the user's own: a folder in a
    // shared place could be another user's, with a link planted in it.
    std::string folder = InstallationFolder();
    folder = folder.empty() ? PrivateStateFolder("Log") : LogFolder(folder);
    return AppendAlertLine(folder, "Alert_NORVEGenerator_" + FormatYYYYMMDD(now) + ".log",
                           FormatDisplayDateTime(now), text);
  } catch (...) {
    return false;
  }
}

// Each part of the report is an alert line of its own with its own stamp. A null e leaves out the
// exception's part; the separator is written regardless.
void WriteErrorReport(const std::exception* e, const std::string& place,
                      const std::string& programmerMessage) noexcept {
  try {
    const std::string dashes(34, '-');
    WriteAlertLog(Trim(place).empty() ? dashes + dashes : dashes + " on " + place + " " + dashes);
    if (e) {
      WriteAlertLog(FromUtf8("讯息信息:"));
      // One error is assumed; only EDBEngineError, which carries a list, replaces the count, and
      // an empty list reports 0.
      size_t count = 1;
      if (auto* db = dynamic_cast<const EDBEngineError*>(e)) {
        count = db->Errors().size();
        for (size_t i = 0; i < count; ++i)
          WriteAlertLog(DetailLine("EDBEngineError", i + 1, db->Errors()[i].code, db->Errors()[i].message));
      } else if (auto* os = dynamic_cast<const EOSError*>(e)) {
        WriteAlertLog(DetailLine("EWin32Error", 1, os->ErrorCode(), os->Message()));
      } else if (auto* io = dynamic_cast<const EInOutError*>(e)) {
        WriteAlertLog(DetailLine("EInOutError", 1, io->ErrorCode(), io->Message()));
      } else {
        WriteAlertLog("Exception is " + ClassNameOf(*e) + "\r\nMessage " + TwoDigits(1) + ": " + e->what());
      }
      WriteAlertLog("ErrorMessage Count: " + std::to_string(count));
    }
    // Trim only decides whether there is anything to write; the message itself is logged with its
    // blanks.
    if (!Trim(programmerMessage).empty()) WriteAlertLog("Programer Message: " + programmerMessage);
  } catch (...) {
    // A report that cannot be written is lost; nobody else is told.
  }
}

}  // namespace helmsor
