// The safe stop on Windows: the console's control events (HostRun.h). The
// handler runs on a thread of its own; returning TRUE keeps the process
// alive, so the run ends after the unit in hand. A second event ends the
// process with the status Ctrl-C gives (STATUS_CONTROL_C_EXIT).
#include "HostRun.h"
#include "platform/values/WinText.h"

namespace btsvr {

namespace {

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (RequestStop()) ExitProcess(0xC000013A);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), kStopNotice, sizeof kStopNotice - 1, &written, nullptr);
  return TRUE;
}

}  // namespace

void InstallSafeStop() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

}  // namespace btsvr
