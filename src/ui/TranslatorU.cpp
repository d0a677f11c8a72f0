#include "ui/TranslatorU.h"

#include "helmsor/Exceptions.h"

namespace helmsor {

TTranslator::TTranslator() { LoadLib(); }

TTranslator::~TTranslator() { FreeLib(); }

void TTranslator::LoadLib() {
  if (FHandle) return;
  // As the platform this library comes from searches the program's own
  // folder first, a copy beside the host program wins; otherwise the
  // system's search (LD_LIBRARY_PATH, the caller's run path, ld.so.cache).
  try {
    FHandle = LoadNamedLibrary(CurrentEnv()->ExecutableDir(), kTranslatorLibraryName);
  } catch (const std::exception&) {
    throw Exception(std::string("Load Library ") + kTranslatorLibraryName + " Error!");
  }
  FGBtoBIG5 = reinterpret_cast<DodaradadiConvertFunc>(FHandle->Symbol(DODARADADI_GB_TO_BIG5));
  FBIG5toGB = reinterpret_cast<DodaradadiConvertFunc>(FHandle->Symbol(DODARADADI_BIG5_TO_GB));
  FLastError = reinterpret_cast<DodaradadiLastErrorFunc>(FHandle->Symbol(DODARADADI_LAST_ERROR));
  FGetBIG5Data = FHandle->Symbol("GetBIG5Data");
  FGetGBData = FHandle->Symbol("GetGBData");
  FSaveOrder = FHandle->Symbol("SaveOrder");
  if (FGBtoBIG5 == nullptr || FBIG5toGB == nullptr) throw Exception("Get Library Procedure Address Error!");
}

void TTranslator::FreeLib() {
  FGBtoBIG5 = FBIG5toGB = nullptr;
  FLastError = nullptr;
  FGetBIG5Data = FGetGBData = FSaveOrder = nullptr;
  FHandle.reset();
}

std::string TTranslator::TranslateGBToBig5(const std::string& s) {
  return FGBtoBIG5 != nullptr ? Call(FGBtoBIG5, DODARADADI_GB_TO_BIG5, s) : s;
}

std::string TTranslator::TranslateBig5ToGB(const std::string& s) {
  return FBIG5toGB != nullptr ? Call(FBIG5toGB, DODARADADI_BIG5_TO_GB, s) : s;
}

std::string TTranslator::Call(DodaradadiConvertFunc f, const char* name, const std::string& s) {
  // Both code pages are double-byte: the result is about as long as the
  // text, so the first call almost always fits; a longer one is asked again.
  std::string out(s.size() + s.size() / 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    int64_t n = f(s.data(), s.size(), out.data(), out.size());
    if (n < 0) {
      const char* why = FLastError != nullptr ? FLastError() : nullptr;
      throw Exception(std::string(kTranslatorLibraryName) + " " + name + " failed" +
                      (why != nullptr && *why != '\0' ? std::string(": ") + why : std::string()));
    }
    if (static_cast<uint64_t>(n) <= out.size()) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    out.assign(static_cast<size_t>(n), '\0');
  }
  throw Exception(std::string(kTranslatorLibraryName) + " " + name + " gave a longer text on the second call");
}

}  // namespace helmsor
