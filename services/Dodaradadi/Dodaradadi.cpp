// Dodaradadi: the GB/BIG5 translation library (stand-in for the maker's).
//
// It converts characters, not only encodings: GB text (code page 936) is
// decoded to Unicode, turned from simplified into traditional characters with
// OpenCC's Taiwan-standard set (s2tw, whose characters BIG5 holds) and encoded
// in code page 950; the way back decodes BIG5, applies tw2s and encodes in
// 936. What the target code page cannot hold becomes its default character
// '?'. The calling convention is in helmsor/Dodaradadi.h.
//
// The two OpenCC converters are opened on first use and live until the
// library is unloaded; opening is thread-safe, and a failed opening is
// retried on the next call (the dictionaries may be installed meanwhile).
#include <opencc/opencc.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "Dictionaries.h"
#include "helmsor/Dodaradadi.h"
#include "platform/values/CodePage.h"

namespace {

// The reason of the calling thread's last failure. A plain character array:
// a thread-local object with a destructor would keep the library from being
// unloaded while the thread lives. Reasons longer than this are cut.
thread_local char lastError[512];

bool Fail(const std::string& why) {
  size_t n = why.size() < sizeof lastError - 1 ? why.size() : sizeof lastError - 1;
  std::memcpy(lastError, why.data(), n);
  lastError[n] = '\0';
  return false;
}

class OpenCC {
 public:
  explicit OpenCC(std::string config) : config_(std::move(config)) {}
  ~OpenCC() {
    if (handle_ != kFailed) opencc_close(handle_);
  }

  // The converted UTF-8 text; false (with lastError set) when OpenCC fails.
  // OpenCC returns terminated texts, so a text holding NUL characters is
  // converted piece by piece and the NULs kept in their places.
  bool Convert(const std::string& utf8, std::string* out) {
    if (!Open()) return false;
    out->clear();
    for (size_t start = 0;;) {
      size_t end = utf8.find('\0', start);
      if (end == std::string::npos) end = utf8.size();
      char* converted = opencc_convert_utf8(handle_, utf8.data() + start, end - start);
      if (converted == nullptr) return Fail("OpenCC " + config_ + " could not convert the text");
      out->append(converted);
      opencc_convert_utf8_free(converted);
      if (end == utf8.size()) return true;
      out->push_back('\0');
      start = end + 1;
    }
  }

 private:
  static inline const opencc_t kFailed = reinterpret_cast<opencc_t>(-1);

  bool Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_ != kFailed) return true;
    handle_ = opencc_open(config_.c_str());
    if (handle_ != kFailed) return true;
    const char* why = opencc_error();
    return Fail("OpenCC cannot open " + config_ + ": " + (why != nullptr ? why : "unknown error"));
  }
  std::string config_;
  std::mutex mutex_;
  opencc_t handle_ = kFailed;
};

OpenCC& SimplifiedToTaiwan() {
  static OpenCC converter(dodaradadi::ConfigPath("s2tw.json"));
  return converter;
}
OpenCC& TaiwanToSimplified() {
  static OpenCC converter(dodaradadi::ConfigPath("tw2s.json"));
  return converter;
}

int64_t Convert(OpenCC& cc, int from, int to, const char* text, size_t length, char* buffer, size_t capacity) {
  try {
    if (text == nullptr) length = 0;
    std::string utf8 = helmsor::ConvertCodePage(std::string(length > 0 ? text : "", length), from, 65001);
    std::string converted;
    if (!cc.Convert(utf8, &converted)) return -1;
    std::string out = helmsor::ConvertCodePage(converted, 65001, to);
    if (out.size() <= capacity && !out.empty()) std::memcpy(buffer, out.data(), out.size());
    return static_cast<int64_t>(out.size());
  } catch (const std::exception& e) {
    // Nothing may leave a C entry point as an exception.
    Fail(e.what());
    return -1;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int64_t GBtoBIG5(const char* text, size_t length, char* buffer,
                                                        size_t capacity) {
  return Convert(SimplifiedToTaiwan(), 936, 950, text, length, buffer, capacity);
}

__attribute__((visibility("default"))) int64_t BIG5toGB(const char* text, size_t length, char* buffer,
                                                        size_t capacity) {
  return Convert(TaiwanToSimplified(), 950, 936, text, length, buffer, capacity);
}

__attribute__((visibility("default"))) const char* DodaradadiLastError() { return lastError; }

// Looked up by the framework, never called: they keep the names of the maker's
// library and do nothing.
__attribute__((visibility("default"))) int GetBIG5Data() { return 0; }
__attribute__((visibility("default"))) int GetGBData() { return 0; }
__attribute__((visibility("default"))) int SaveOrder() { return 0; }

}  // extern "C"
