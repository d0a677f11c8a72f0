// translate_corpus LIBRARY INPUT OUTPUT: feeds every text of INPUT through
// the translation library LIBRARY, loaded through its exports as the
// framework loads it, and writes what came back. Built for Linux and for
// Windows, so the differential test (translator_differential.py) compares the
// .so with the .dll on the same bytes.
//
// INPUT has one text a line: "G <hex>" (GB text) or "B <hex>" (BIG5 text).
// OUTPUT has one line for each: for G the hex of GBtoBIG5 and, after a
// space, of BIG5toGB of that result; for B the hex of BIG5toGB; "-1 <reason>"
// when the library refused.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helmsor/Dodaradadi.h"
#include "platform/os/Env.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  if (hex == "-") return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct Library {
  DodaradadiConvertFunc toBig5, toGB;
  DodaradadiLastErrorFunc lastError;

  // The converted text, or false with the library's reason in *out. A small
  // first buffer, so the "call again with a larger buffer" path is taken.
  bool Call(DodaradadiConvertFunc f, const std::string& text, std::string* out) const {
    std::vector<char> buffer(16);
    int64_t n = f(text.data(), text.size(), buffer.data(), buffer.size());
    if (n > static_cast<int64_t>(buffer.size())) {
      buffer.resize(static_cast<size_t>(n));
      n = f(text.data(), text.size(), buffer.data(), buffer.size());
    }
    if (n < 0) {
      *out = lastError ? lastError() : "no reason";
      return false;
    }
    out->assign(buffer.data(), static_cast<size_t>(n));
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: translate_corpus LIBRARY INPUT OUTPUT\n");
    return 2;
  }
  try {
    auto lib = helmsor::Env::Default()->LoadLibrary(argv[1]);
    Library l{reinterpret_cast<DodaradadiConvertFunc>(lib->Symbol(DODARADADI_GB_TO_BIG5)),
              reinterpret_cast<DodaradadiConvertFunc>(lib->Symbol(DODARADADI_BIG5_TO_GB)),
              reinterpret_cast<DodaradadiLastErrorFunc>(lib->Symbol(DODARADADI_LAST_ERROR))};
    if (!l.toBig5 || !l.toGB) {
      std::fprintf(stderr, "%s lacks %s or %s\n", argv[1], DODARADADI_GB_TO_BIG5, DODARADADI_BIG5_TO_GB);
      return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ofstream out(argv[3], std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string kind, hex, result, back;
      fields >> kind >> hex;
      std::string text = Unhex(hex);
      if (kind == "G") {
        if (!l.Call(l.toBig5, text, &result)) {
          out << "-1 " << result << "\n";
        } else if (!l.Call(l.toGB, result, &back)) {
          out << Hex(result) << " -1 " << back << "\n";
        } else {
          out << Hex(result) << " " << Hex(back) << "\n";
        }
      } else {
        out << (l.Call(l.toGB, text, &result) ? Hex(result) : "-1 " + result) << "\n";
      }
    }
    return out.good() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
