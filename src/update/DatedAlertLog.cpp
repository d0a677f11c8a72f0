// The named, dated alert log below the host program's folder.
#include <cstdio>

#include "config/LibServer.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Paths.h"
#include "update/QVDownLoadNewFileU.h"

namespace helmsor {

bool WriteDatedAlertLog(const std::string& name, const std::string& text, const std::string& period) noexcept {
  try {
    // The name is part of the file name; it never picks another folder.
    if (name.find_first_of("/\\") != std::string::npos) return false;
    DateTimeParts t = DecodeDateTime(Now());
    char buf[64];
    if (period == "Y")
      std::snprintf(buf, sizeof buf, "%04d", t.year);
    else if (period == "M")
      std::snprintf(buf, sizeof buf, "%04d%02d", t.year, t.month);
    else
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    std::string fileName = "Alert_" + name + "_" + buf;
    if (name.find('.') == std::string::npos) fileName += ".log";
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d:%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.msec);
    return AppendAlertLine(IncludeTrailingSeparator(CurrentEnv()->ExecutableDir()) + "Log", fileName, buf, text);
  } catch (...) {
    return false;
  }
}

}  // namespace helmsor
