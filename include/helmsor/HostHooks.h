// What a host program can offer the libraries it loads: a dialog handler, a
// progress painter and settings of its own that override the configuration.
//
// The host exports HELMSOR_HOST_HOOKS from its executable; a library finds it
// when it first needs it. Without it, messages go to standard error, questions
// answer Abort at once and progress is not drawn: a batch run never waits for a
// user who is not there.
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

enum class DialogAnswer { Abort, Retry };

class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual DialogAnswer AskAbortRetry(const std::string& text) = 0;
};

// One progress window of a run: caption, label and a bar from low to high.
class ProgressPainter {
 public:
  virtual ~ProgressPainter() = default;
  virtual void Start(const std::string& caption, const std::string& label, int64_t low, int64_t high) = 0;
  virtual void Step(int64_t position) = 0;
  virtual void Finish() = 0;
};

struct HostHooks {
  DialogHandler* dialogs = nullptr;
  ProgressPainter* progress = nullptr;
  // Above 0: vouchers per database transaction, in place of the
  // configuration's CommitInterval.
  int commitInterval = 0;
};

}  // namespace helmsor

#define HELMSOR_HOST_HOOKS "HelmsorHostHooks"

extern "C" {
typedef helmsor::HostHooks* (*HelmsorHostHooksFunc)();
}
