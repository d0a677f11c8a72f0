// The demo's languages: the shipped language packs installed below the
// installation's "MultiLanguage/" folder and the interface code page of the
// chosen language written into "HelmsorS.ini" and "HelmsorC.ini", so the
// framework's messages and the progress window come from that language's packs.
#pragma once

#include <string>
#include <vector>

#include "DemoInstall.h"

namespace btsvr {

// "936", "950" or "437" for CHS, CHT or ENG (any case); "" for another name.
std::string LanguageCodePage(const std::string& lang);

// Copies every pack of packsDir/<language>/ into the installation and sets
// the interface code page of lang in its server configuration (replacing an
// earlier [CodePage] section) and in its client configuration. Raises
// DemoError naming what failed.
void InstallLanguage(const DemoPaths& p, const std::string& packsDir, const std::string& lang);

}  // namespace btsvr
