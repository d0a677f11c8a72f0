// TTranslator: converts single texts between GB (code page 936) and BIG5
// (code page 950) through the translation library "Dodaradadi".
//
// The library is an outside product loaded by name (on this platform the file
// Dodaradadi.so): first from the folder of the host program, then through the
// system's library search. Construction loads it and fails with
// "Load Library Dodaradadi.dll Error!" when it cannot be loaded, or with
// "Get Library Procedure Address Error!" when it lacks GBtoBIG5 or BIG5toGB;
// a translator that failed holds nothing. The library stays loaded until the
// translator is destroyed. Calling convention: helmsor/Dodaradadi.h.
#pragma once

#include <memory>
#include <string>

#include "helmsor/Dodaradadi.h"
#include "platform/os/Env.h"

namespace helmsor {

class TTranslator {
 public:
  TTranslator();  // LoadLib
  ~TTranslator();
  TTranslator(const TTranslator&) = delete;
  TTranslator& operator=(const TTranslator&) = delete;

  void LoadLib();
  void FreeLib();

  // The text converted by the library, or unchanged when the entry point is
  // not loaded. Raises Exception naming the entry point when the library
  // reports a failure.
  std::string TranslateGBToBig5(const std::string& s);
  std::string TranslateBig5ToGB(const std::string& s);

  bool Loaded() const { return FHandle != nullptr; }

 private:
  std::string Call(DodaradadiConvertFunc f, const char* name, const std::string& s);

  std::unique_ptr<DynLib> FHandle;
  DodaradadiConvertFunc FGBtoBIG5 = nullptr;
  DodaradadiConvertFunc FBIG5toGB = nullptr;
  DodaradadiLastErrorFunc FLastError = nullptr;
  void* FGetBIG5Data = nullptr;
  void* FGetGBData = nullptr;
  void* FSaveOrder = nullptr;
};

// The library's name as the ERP gives it (its file here: Dodaradadi.so).
inline constexpr const char* kTranslatorLibraryName = "Dodaradadi.dll";

}  // namespace helmsor
