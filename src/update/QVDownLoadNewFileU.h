// QVDownLoadNewFileU: bringing program files up to date through the download
// library QVDownLoad, and the dated alert log its failures go to.
//
// An update is downloaded into a temporary archive of its own, unpacked into
// a private folder, checked against its stamp and only then put in place:
// written beside the old file and renamed over it, so a file that a process
// has loaded is never overwritten and a failed update leaves the old file
// exactly as it was. Nothing downloaded is ever used unchecked.
#pragma once

#include <memory>
#include <string>

namespace helmsor {

class DynLib;

// Appends "[YYYY/MM/DD hh:nn:ss:zzz] text" and a line end to
// "<folder of the host program>/Log/Alert_<name>_<stamp>" (+ ".log" when name
// holds no '.'). period "D" (and anything unknown): YYYYMMDD, "M": YYYYMM,
// "Y": YYYY. False when it could not; raises nothing.
bool WriteDatedAlertLog(const std::string& name, const std::string& text,
                        const std::string& period) noexcept;

// The upgrader switch: value "GoAhead" of HKEY_LOCAL_MACHINE
// "Software\ZETQ\Belvane" is "1" after trimming. A missing key is off and
// writes one alert line.
bool IsUpgraderEnabled();

// The temporary folder, "" when it cannot be determined.
std::string GetLongTempPath();
// The folder trimmed, with the separator appended when not empty and lacking.
std::string AddBackslash(const std::string& folder);

// Brings file (with its folder) up to date from source (a base URL or a
// folder) when the download library says it differs from stamp. True when
// the file may be used as it is or was replaced by a verified new copy;
// False with *error saying why (also written to the dated alert log).
// interactive: a failed download or unpack asks the host Abort/Retry.
// Never raises.
bool DownloadNewFile(const std::string& stamp, const std::string& source, const std::string& file,
                     bool interactive, std::string* error) noexcept;

// The download library, loaded by construction from the folder of this
// library (else by name), unloaded by destruction. Entry points it lacks
// stay missing; loading never raises.
class TQVDownLoad {
 public:
  TQVDownLoad();
  ~TQVDownLoad();
  TQVDownLoad(const TQVDownLoad&) = delete;
  TQVDownLoad& operator=(const TQVDownLoad&) = delete;

  // True when file must be downloaded. Raises Exception when the library
  // lacks the entry point.
  bool CompareFileToDown(const std::string& stamp, const std::string& file);
  // False with *error when the download failed or the entry point is missing.
  bool QVDownLoadFile(const std::string& remote, const std::string& local, std::string* error);
  bool UnZipFilesOrDir(const std::string& archive, const std::string& folder, std::string* error);

 private:
  struct EntryPoints;
  std::unique_ptr<DynLib> FLibHandle;
  std::unique_ptr<EntryPoints> FEntries;
  std::string FUserName;  // empty: the second argument of every download
};

}  // namespace helmsor
