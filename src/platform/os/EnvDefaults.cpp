// The current Env (the same on every platform) and the defaults taken from it.
#include "platform/os/EnvDefaults.h"

#include <atomic>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/Host.h"

namespace helmsor {

namespace {

std::atomic<Env*> g_current{nullptr};

int CurrentCodePage() { return CurrentEnv()->AnsiCodePage(); }

// A Variant converts with the current Env's code page from the start; this
// file is in every binary that has an Env.
[[maybe_unused]] const bool g_variantCodePageInstalled = (SetVariantCodePageSource(&CurrentCodePage), true);

}  // namespace

Env* CurrentEnv() {
  if (Env* e = g_current.load(std::memory_order_acquire)) return e;
  const HostHooks* hooks = ProcessHostHooks();
  Env* host = hooks ? hooks->env : nullptr;
  return host ? host : Env::Default();
}

Env* SetCurrentEnv(Env* env) { return g_current.exchange(env, std::memory_order_acq_rel); }

std::u16string AnsiToWide(const std::string& text) { return ToWide(text, CurrentCodePage()); }
std::string WideToAnsi(const std::u16string& text) { return FromWide(text, CurrentCodePage()); }
std::string FromUtf8(const std::string& utf8) { return ConvertCodePage(utf8, 65001, CurrentCodePage()); }
std::string ToUtf8(const std::string& text) { return ToUtf8Lenient(text, CurrentCodePage()); }

size_t FindText(const std::string& text, const std::string& what, size_t from) {
  return FindTextIn(text, what, from, CurrentCodePage());
}

double Now() { return CurrentEnv()->Now(); }

}  // namespace helmsor
