// The upgrader switch, the path helpers and the compare-download-unpack
// sequence of a file update.
#include <exception>
#include <functional>
#include <random>

#include "helmsor/Exceptions.h"
#include "platform/components/Dialogs.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"
#include "update/QVDownLoadNewFileU.h"

namespace helmsor {

namespace {

constexpr const char* kAlertName = "QVDownLoadNewFileU";

void Alert(const std::string& text) { WriteDatedAlertLog(kAlertName, text, "D"); }

// A name part no other download picks: two processes (or two updates in one)
// never share a temporary archive or folder.
std::string UniquePart() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (uint64_t v = gen(), i = 0; i < 16; ++i, v >>= 4) s += hex[v & 15];
  return s;
}

// A share: two separators at the start here, two backslashes anywhere where
// the name comes from a Windows installation.
bool IsNetworkFile(const std::string& file) {
  return IsNetworkPath(file) || file.find("\\\\") != std::string::npos;
}

// Runs attempt until it succeeds. A failure reads "<head>[<file>] failed.
// <reason>"; interactive asks the host whether to retry, and anything but
// Retry (a host without a dialog answers Abort at once) raises that text.
void UntilDone(bool interactive, const std::string& head, const std::string& file,
               const std::function<bool(std::string*)>& attempt) {
  for (;;) {
    std::string reason;
    if (attempt(&reason)) return;
    std::string text = head + "[" + file + "] failed. " + reason;
    if (!interactive || AskAbortRetry(text) != DialogAnswer::Retry) throw Exception(text);
  }
}

// Puts the unpacked copy in place once the stamp vouches for it.
void Install(TQVDownLoad& download, const std::string& stamp, const std::string& unpacked, const std::string& file) {
  Env* env = CurrentEnv();
  if (!env->FileExists(unpacked))
    throw Exception("Update of file[" + file + "] refused: the archive holds no file " + ExtractFileName(file));
  if (download.CompareFileToDown(stamp, unpacked))
    throw Exception("Update of file[" + file + "] refused: the downloaded file does not match its stamp [" + stamp +
                    "]");
  std::string content;
  env->ReadFile(unpacked, &content);
  std::string folder = ExtractFilePath(file);
  if (!folder.empty() && !env->DirExists(folder)) env->CreateDirs(folder);
  env->WriteFileAtomic(file, content);
}

// Removes what an update left in the temporary folder; a leftover is harmless.
void CleanUp(const std::string& archive, const std::string& folder) noexcept {
  try {
    if (!archive.empty()) CurrentEnv()->RemoveFile(archive);
  } catch (const std::exception&) {
  }
  try {
    if (!folder.empty()) CurrentEnv()->RemoveTree(folder);
  } catch (const std::exception&) {
  }
}

}  // namespace

bool IsUpgraderEnabled() {
  const Registry& reg = CurrentEnv()->GetRegistry();
  const std::string key = "Software\\ZETQ\\Belvane";
  if (!reg.KeyExists(RegRoot::LocalMachine, key)) {
    Alert("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH");
    return false;
  }
  std::string value;
  return reg.ReadString(RegRoot::LocalMachine, key, "GoAhead", &value) && Trim(value) == "1";
}

std::string GetLongTempPath() {
  try {
    return CurrentEnv()->TempDir();
  } catch (const std::exception&) {
    return {};
  }
}

std::string AddBackslash(const std::string& folder) { return IncludeTrailingSeparator(Trim(folder)); }

bool DownloadNewFile(const std::string& stamp, const std::string& source, const std::string& file,
                     bool interactive, std::string* error) noexcept {
  std::string archive, unpackDir;
  try {
    if (!IsUpgraderEnabled()) return true;
    TQVDownLoad download;
    if (!download.CompareFileToDown(stamp, file)) return true;
    if (IsNetworkFile(file)) throw Exception("Net File can't update![" + file + "]");
    const std::string name = ExtractFileName(file);
    const std::string remote = LowerCase(AddBackslash(source) + name) + ".zip";
    const std::string temp = AddBackslash(GetLongTempPath());
    const std::string unique = UniquePart();
    archive = temp + name + "." + unique + ".zip";
    UntilDone(interactive, "DownLoad new file", file,
              [&](std::string* why) { return download.QVDownLoadFile(remote, archive, why); });
    unpackDir = temp + name + "." + unique + ".unzip/";
    CurrentEnv()->CreateDirs(unpackDir);
    UntilDone(interactive, "Unzip new file", file,
              [&](std::string* why) { return download.UnZipFilesOrDir(archive, unpackDir, why); });
    Install(download, stamp, unpackDir + name, file);
    CleanUp(archive, unpackDir);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    Alert(e.what());
  } catch (...) {
    if (error) *error = "Update of file[" + file + "] failed";
    Alert("Update of file[" + file + "] failed");
  }
  CleanUp(archive, unpackDir);
  return false;
}

}  // namespace helmsor
