// Dialogs go to the handler set here, else to the host's hooks, else to
// standard error; a question without anyone to answer it is answered Abort.
#include "platform/components/Dialogs.h"

#include <atomic>
#include <cstdio>

#include "platform/os/Host.h"

namespace helmsor {

namespace {

std::atomic<DialogHandler*> g_dialogs{nullptr};
std::atomic<ProgressPainter*> g_progress{nullptr};

DialogHandler* Dialogs() {
  if (DialogHandler* h = g_dialogs.load()) return h;
  const HostHooks* hooks = ProcessHostHooks();
  return hooks ? hooks->dialogs : nullptr;
}

// The text on one line, so that a log reader sees one entry per message.
std::string OneLine(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      s += ' ';
    } else {
      s += c;
    }
  }
  return s;
}

}  // namespace

void ShowMessage(const std::string& text) {
  if (DialogHandler* h = Dialogs()) return h->ShowMessage(text);
  std::fprintf(stderr, "message: %s\n", OneLine(text).c_str());
}

DialogAnswer AskAbortRetry(const std::string& text) {
  if (DialogHandler* h = Dialogs()) return h->AskAbortRetry(text);
  std::fprintf(stderr, "question (answered Abort): %s\n", OneLine(text).c_str());
  return DialogAnswer::Abort;
}

ProgressPainter* HostProgressPainter() {
  if (ProgressPainter* p = g_progress.load()) return p;
  const HostHooks* hooks = ProcessHostHooks();
  return hooks ? hooks->progress : nullptr;
}

void SetDialogHandler(DialogHandler* handler) { g_dialogs.store(handler); }
void SetProgressPainter(ProgressPainter* painter) { g_progress.store(painter); }

}  // namespace helmsor
