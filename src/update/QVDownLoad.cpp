// TQVDownLoad: the download library's entry points, looked up by name.
#include <cstdint>
#include <cstring>
#include <exception>

#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "update/QVDownLoadNewFileU.h"

namespace helmsor {

namespace {

// The longest message that is read back. The buffers have one byte more and start zeroed, so a
// call that writes nothing yields an empty text.
constexpr size_t kErrorSize = 256;

extern "C" {
// Symbol returns a bare address, so these signatures are all that describes the calls. A changed
// argument count or width would still compile and then fail at run time. The byte returned is read
// as a truth value: nonzero is true.
typedef uint8_t (*CompareFunc)(const char*, const char*);
typedef uint8_t (*DownLoadFunc)(int32_t, const char*, const char*, const char*, const char*, const char*, int32_t*,
                                char*, int32_t*, uint8_t);
typedef uint8_t (*UnZipFunc)(const char*, const char*, char*, int32_t*);
}

// The text a call left in its buffer, up to the first zero byte.
std::string BufferText(const char (&buffer)[kErrorSize + 1]) { return std::string(buffer, strnlen(buffer, kErrorSize)); }

// A failed load gives null instead of an exception, so a TQVDownLoad can be made without the
// library and the failure shows only when a call is tried.
std::unique_ptr<DynLib> LoadDownloadLibrary() {
  try {
    return LoadNamedLibrary(CurrentEnv()->LibraryDir(), "QVDownLoad.dll");
  } catch (const std::exception&) {
    return nullptr;  // every entry point missing: the calls say so
  }
}

}  // namespace

// In declaration order, as the library's entry points are listed.
struct TQVDownLoad::EntryPoints {
  DownLoadFunc QVDownLoadFileEx = nullptr;
  UnZipFunc UnZipFilesOrDir = nullptr;
  CompareFunc CompareFileToDown = nullptr;
  void* CompareFileToDownEx = nullptr;
  void* NeedDownLoad = nullptr;
  void* UnZipFilesList = nullptr;
  void* UnZipFilesXML = nullptr;
  void* GetFileList = nullptr;
};

// FEntries is made even when the library did not load, so the methods can test a single entry
// without testing FEntries first. The addresses hold only while FLibHandle keeps the library
// loaded.
TQVDownLoad::TQVDownLoad() : FLibHandle(LoadDownloadLibrary()), FEntries(std::make_unique<EntryPoints>()) {
  if (!FLibHandle) return;
  DynLib& lib = *FLibHandle;
  FEntries->QVDownLoadFileEx = reinterpret_cast<DownLoadFunc>(lib.Symbol("QVDownLoadFileEx"));
  FEntries->UnZipFilesOrDir = reinterpret_cast<UnZipFunc>(lib.Symbol("UnZipFilesOrDir"));
  FEntries->CompareFileToDown = reinterpret_cast<CompareFunc>(lib.Symbol("CompareFileToDown"));
  FEntries->CompareFileToDownEx = lib.Symbol("CompareFileToDownEx");
  FEntries->NeedDownLoad = lib.Symbol("NeedDownLoad");
  FEntries->UnZipFilesList = lib.Symbol("UnZipFilesList");
  FEntries->UnZipFilesXML = lib.Symbol("UnZipFilesXML");
  FEntries->GetFileList = lib.Symbol("GetFileList");
}

// Defaulted here and not in the class because unique_ptr needs the full definition of EntryPoints
// to delete it.
TQVDownLoad::~TQVDownLoad() = default;

bool TQVDownLoad::CompareFileToDown(const std::string& stamp, const std::string& file) {
  // Raises where the other two methods return false, because false is already a valid answer of
  // the comparison.
  if (!FEntries->CompareFileToDown) throw Exception("function QvDownLoad.CompareFileToDown not found!");
  return FEntries->CompareFileToDown(stamp.c_str(), file.c_str()) != 0;
}

// error must point to a string, as it is written without a null test. It is set only on failure;
// after a success it keeps its old text.
bool TQVDownLoad::QVDownLoadFile(const std::string& remote, const std::string& local, std::string* error) {
  if (!FEntries->QVDownLoadFileEx) {
    *error = "function QvDownLoad.QVDownLoadFile not found!";
    return false;
  }
  char buffer[kErrorSize + 1] = {};
  // The call needs somewhere to put these two values, but success is judged by the returned byte
  // alone and neither is passed on.
  int32_t size = 0, code = 0;
  bool ok = FEntries->QVDownLoadFileEx(0, FUserName.c_str(), "ZETQ", "60", remote.c_str(), local.c_str(), &size,
                                       buffer, &code, 0) != 0;
  if (!ok) *error = BufferText(buffer);
  return ok;
}

// Follows the same pattern as QVDownLoadFile: a missing entry point or a zero result gives false
// with a text in *error, which must not be null. The count the library fills in is not reported to
// the caller.
bool TQVDownLoad::UnZipFilesOrDir(const std::string& archive, const std::string& folder, std::string* error) {
  if (!FEntries->UnZipFilesOrDir) {
    *error = "function QvDownLoad.UnZipFilesOrDir not found!";
    return false;
  }
  char buffer[kErrorSize + 1] = {};
  int32_t count = 0;
  bool ok = FEntries->UnZipFilesOrDir(archive.c_str(), folder.c_str(), buffer, &count) != 0;
  if (!ok) *error = BufferText(buffer);
  return ok;
}

}  // namespace helmsor
