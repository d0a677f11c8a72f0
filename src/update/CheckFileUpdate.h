// CheckFileUpdate: the update check of one program file against the file
// list (table FILELIST) of the connected database.
#pragma once

#include <string>

namespace helmsor {

class TQvADOConnection;

// True when file (with its folder) may be used as it is: the upgrader is
// off, the file is not listed, or it was brought up to date and verified.
// False when a needed update failed, with *error saying why. A failure to
// read the file list (no FILELIST table, no connection) raises.
bool CheckFileUpdate(const std::string& file, std::string* error, TQvADOConnection& connection);

}  // namespace helmsor
