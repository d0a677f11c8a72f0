// What a host program can offer the libraries it loads: a dialog handler, a
// progress painter and its door to the operating system.
//
// The host exports HELMSOR_HOST_HOOKS from its executable; a library looks it
// up once, when it first needs it, and reads the fields on every use. Without
// it, messages go to standard error, questions answer Abort at once, progress
// is not drawn and the library uses its own Linux Env: a batch run never waits
// for a user who is not there.
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

// The platform interface of src/platform/Env.h. A host that offers one is
// built from the same tree as the libraries it loads.
class Env;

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

// Every field may be null (that hook is not offered). The host owns what the
// fields point to, keeps it alive while libraries are loaded and changes a
// field only while none of them is running.
struct HostHooks {
  DialogHandler* dialogs = nullptr;
  ProgressPainter* progress = nullptr;
  // Files, libraries, registry, locale, user and clock of every loaded
  // library (and of the host's own framework code) when no test replaced them.
  Env* env = nullptr;
};

}  // namespace helmsor

#define HELMSOR_HOST_HOOKS "HelmsorHostHooks"

extern "C" {
typedef helmsor::HostHooks* (*HelmsorHostHooksFunc)();
}
