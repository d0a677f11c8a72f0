// QVDownLoadNewFileU: bringing program files up to date, and the dated alert
// log its failures go to.
#pragma once

#include <string>

namespace helmsor {

// Appends "[YYYY/MM/DD hh:nn:ss:zzz] text" and a line end to
// "<folder of the host program>/Log/Alert_<name>_<stamp>" (+ ".log" when name
// holds no '.'). period "D" (and anything unknown): YYYYMMDD, "M": YYYYMM,
// "Y": YYYY. False when it could not; raises nothing.
bool WriteDatedAlertLog(const std::string& name, const std::string& text,
                        const std::string& period) noexcept;

}  // namespace helmsor
