// The download library's unpack: any bytes as a downloaded archive either
// are refused or write only plain files with plain names into the target
// folder, and nothing beside it.
#include <cstdint>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "../FuzzCheck.h"
#include "QVDownLoad.h"

namespace fs = std::filesystem;

namespace {

// The scratch folder of the run, removed when the process ends.
struct Scratch {
  Scratch() {
    std::string t = (fs::temp_directory_path() / "helmsor-unzip-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(t.data()) != nullptr);
    path = t;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const fs::path& root = scratch.path;
  const fs::path archive = root / "in.zip", into = root / "out";
  fs::remove_all(into);
  fs::create_directory(into);
  {
    FILE* f = std::fopen(archive.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
  }
  int count = -1;
  try {
    count = qvdownload::Unpack(archive.string(), into.string() + "/");
  } catch (const qvdownload::DownloadError&) {
  }
  int found = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(into)) {
    FUZZ_CHECK(e.is_regular_file() && !e.is_symlink());
    ++found;
  }
  // A refused archive writes nothing; an unpacked one exactly its files.
  FUZZ_CHECK(found == (count < 0 ? 0 : count));
  int beside = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(root)) beside += e.path() != archive && e.path() != into;
  FUZZ_CHECK(beside == 0);
  return 0;
}
