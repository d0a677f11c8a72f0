// The HTML run log: lines gathered in memory during the run and written to
// FLogPath + FQueueID + FLogName + ".htm" in one piece when it ends.
//
// Texts from the database or the caller are HTML-escaped and their control
// characters written as visible escapes, so the page shows them as text: they
// cannot add markup or script to a page operators open, nor forge its lines.
// The file name parts must be plain names: a path separator, "..", a drive
// colon or a control character makes the save fail rather than write outside
// the log folder. The file is written through a temporary file and a rename.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "config/HelmsorINI.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/IniFile.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr const char* kDefaultWebPage = "http://www.example.com/";
const std::string kSeparatorLine(69, '=');

// What went wrong stands out in the page: red on a pale ground, wrapped at the
// window's edge instead of running off it. The lines the log format fixes
// ("RollBack !!" among them) stay as they are: the element that colours a
// failed unit opens on a line of its own, whose line break the browser drops
// (an HTML parser ignores a line feed right after a <PRE> tag), and closes at
// the end of the reason line, which is ours; inline, it adds no blank line.
constexpr const char kFailureStyle[] =
    "display:inline;white-space:pre-wrap;overflow-wrap:anywhere;color:#B00000;background:#FFE8E8";
const std::string kFailedUnitOpen = std::string("<PRE STYLE=\"") + kFailureStyle + "\">";
constexpr const char kFailedUnitClose[] = "</PRE>";
const std::string kFailureOpen = std::string("<SPAN STYLE=\"") + kFailureStyle + "\">";
constexpr const char kFailureClose[] = "</SPAN>";

}  // namespace

void TdmBatch::StartLog() {
  if (!FWriteLog || !FLedger.KeepsRecord()) return;
  FLogLines = std::make_unique<TLogLines>();
  FLogLines->Add("<HTML>");
  FLogLines->Add("<BODY>");
  FLogLines->Add("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">");
  FLogLines->Add("<FONT SIZE=3>");
  FLogLines->Add("<PRE>");
  FLogLines->AddEscaped("LogFile of " + FBatchID + " User :" + FUserID + " DateTime: " + FormatDisplayDateTime(Now()));
  if (FLedger.DryRun()) FLogLines->Add("DRY RUN: every unit of work was rolled back; nothing was committed");
  FLogLines->Add(kSeparatorLine);
  FLogStarted = true;
}

void TdmBatch::WriteLog(const std::string& line) {
  if (FWriteLog && FLogStarted && FLogLines) FLogLines->AddEscaped(line);
}

void TdmBatch::WriteLog(const TLogFormat& format, std::span<const std::string_view> values) {
  if (FWriteLog && FLogStarted && FLogLines) FLogLines->AddFormatted(format, values);
}

void TdmBatch::WriteFailedUnitToLog(const char* head, const std::string& reasonLine) {
  if (!(FWriteLog && FLogStarted && FLogLines)) return;
  FLogLines->Add(kFailedUnitOpen);
  FLogLines->Add(head);
  FLogLines->AddMarked("", reasonLine, kFailedUnitClose);
}

void TdmBatch::WriteFailureToLog(const std::string& line) {
  if (FWriteLog && FLogStarted && FLogLines) FLogLines->AddMarked(kFailureOpen, line, kFailureClose);
}

void TdmBatch::WriteResultToLog() {
  // The result message's own CR LF (before a note) spans lines of the file.
  if (FWriteLog && FLogStarted && FLogLines) FLogLines->AddEscaped(FResultMessage, TLogLines::Breaks::Kept);
}

bool TdmBatch::SaveLog() {
  bool ok = true;
  if (FWriteLog && FLogStarted && FLogLines) {
    FLogLines->Add("</PRE>");
    FLogLines->Add("<CENTER>");
    // The configured page is text like any other: a quote or markup in it must
    // not end the attribute.
    FLogLines->Add("<A HREF=\"" + EscapeHtmlAttribute(GetWebPage()) + "\"><IMG SRC=\"logos64.gif\" ALT=\"Orvenna\" border=0></A>");
    FLogLines->Add("</CENTER>");
    FLogLines->Add("</BODY>");
    FLogLines->Add("</HTML>");
    std::string base;
    try {
      if (FLogPath.empty()) throw EInOutError("no folder for the run log (BATCHPath is not set)", 0);
      if (!LogBaseName(&base))
        throw EInOutError("log file name is not a plain name: " + FQueueID + FLogName, 0);
      Env* env = CurrentEnv();
      if (!env->DirExists(FLogPath)) env->CreateDirs(FLogPath);
      if (env->DirExists(FLogPath)) {
        env->WriteFileAtomic(base + ".htm", FLogLines->Text(), FileAccess::Private);
        FLedger.logFile = base + ".htm";
      }
    } catch (const std::exception& e) {
      // The host is told the path and the reason; the result keeps its one
      // classic text.
      FLedger.logSaveError = (base.empty() ? FLogPath + FQueueID + FLogName + ".htm" : base + ".htm") + ": " + e.what();
      ok = false;
    }
  }
  FLogLines.reset();
  FLogStarted = false;
  return ok;
}

std::string TdmBatch::GetWebPage() {
  std::string page = kDefaultWebPage;
  try {
    THelmsorIniS ini;
    if (ini.FIniFileName.empty()) return page;
    std::string value = Trim(TIniFile(ini.FIniFileName).ReadString("BATCH Setting", "WEBPAGE", ""));
    if (!value.empty()) page = value;
  } catch (const std::exception&) {
  }
  return page;
}

}  // namespace helmsor
