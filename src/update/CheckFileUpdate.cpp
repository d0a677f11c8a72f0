// The file list look-up in front of DownloadNewFile.
#include "update/CheckFileUpdate.h"

#include "db/QvADO.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"
#include "update/QVDownLoadNewFileU.h"

namespace helmsor {

bool CheckFileUpdate(const std::string& file, std::string* error, TQvADOConnection& connection) {
  if (!IsUpgraderEnabled()) return true;
  std::string source, stamp;
  {
    // The inner block ends the query's life before the download begins.
    TQvADOQuery list;
    list.SetConnection(&connection);
    list.SetSQLText(" select * from FILELIST where FILENAME=:FILENAME ");
    // Only the lower-cased name is looked up, without its folder, so Main.EXE is found as
    // main.exe; the full path goes to DownloadNewFile.
    list.ParamByName("FILENAME").SetAsString(LowerCase(ExtractFileName(file)));
    list.Open();
    list.First();
    if (list.Eof()) return true;
    source = Trim(list.FieldByName("PATH").AsString());
    stamp = Trim(list.FieldByName("MODIFY").AsString());
  }
  // The earlier returns leave *error as the caller had it.
  if (error) error->clear();
  return DownloadNewFile(stamp, source, file, true, error);
}

}  // namespace helmsor
