/*
 * Switches a demo installation to another interface language by copying language packs into it and
 * rewriting its configuration. InstallLanguage first turns the name into a code page through the
 * table, then copies the packs of all the languages, and writes the configurations last, so a
 * failed copy leaves the old code page in force. The server configuration must already exist,
 * since its other sections are kept; the client configuration is replaced whole.
 */
#include "DemoLang.h"

#include <filesystem>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"
#include "platform/xml/XmlDoc.h"

namespace btsvr {

namespace {

constexpr const char* kLanguages[][2] = {{"CHS", "936"}, {"CHT", "950"}, {"ENG", "437"}};

// The configuration without its [CodePage] section.
std::string WithoutCodePageSection(const std::string& ini) {
  // Goes line by line with the line ends kept, so the text that stays is unchanged byte for byte.
  std::string out;
  bool skipping = false;
  size_t start = 0;
  while (start < ini.size()) {
    size_t end = ini.find('\n', start);
    // A last line without a newline ends at the end of the text.
    end = end == std::string::npos ? ini.size() : end + 1;
    std::string line = ini.substr(start, end - start);
    std::string t = helmsor::Trim(line);
    // Every section header decides anew: the next one ends the skipping, and a repeated [CodePage]
    // section is dropped too.
    if (!t.empty() && t[0] == '[') skipping = helmsor::SameText(t, "[CodePage]");
    if (!skipping) out += line;
    start = end;
  }
  return out;
}

}  // namespace

std::string LanguageCodePage(const std::string& lang) {
  for (const auto& l : kLanguages)
    if (helmsor::SameText(lang, l[0])) return l[1];
  return {};
}

void InstallLanguage(const DemoPaths& p, const std::string& packsDir, const std::string& lang) {
  helmsor::Env* env = helmsor::CurrentEnv();
  std::string codePage = LanguageCodePage(lang);
  if (codePage.empty()) throw DemoError("unknown language " + lang);
  for (const auto& l : kLanguages) {
    std::string from = packsDir + l[0] + helmsor::kPathSep,
                to = p.dir + "MultiLanguage" + helmsor::kPathSep + l[0] + helmsor::kPathSep;
    std::error_code ec;
    // With the error code a missing pack folder becomes a DemoError naming it, not a filesystem
    // exception.
    std::filesystem::directory_iterator it(from, ec);
    if (ec) throw DemoError("cannot read the language packs in " + from + ": " + ec.message());
    env->CreateDirs(to);
    for (const auto& entry : it) {
      // The comparison is case-sensitive, so a file ending in ".lng" is not copied.
      if (entry.path().extension() != ".Lng") continue;
      std::string bytes;
      if (!env->ReadFile(entry.path().string(), &bytes)) throw DemoError("cannot read " + entry.path().string());
      env->WriteFileAtomic(to + entry.path().filename().string(), bytes);
    }
  }
  std::string ini;
  if (!env->ReadFile(p.ini(), &ini)) throw DemoError("cannot read " + p.ini());
  // Trailing blanks are cut as well, so that repeated language changes do not pile up empty lines
  // before the new section.
  ini = WithoutCodePageSection(ini);
  while (!ini.empty() && helmsor::IsTrimmed(ini.back())) ini.pop_back();
  const std::string section = "[CodePage]\r\nUICodePage=" + codePage + "\r\n";
  // The configurations may hold a password or company settings: the user's alone.
  env->WriteFileAtomic(p.ini(), ini + "\r\n\r\n" + section, helmsor::FileAccess::Private);
  // The client configuration holds the code page alone.
  env->WriteFileAtomic(p.dir + "HelmsorC.ini", section, helmsor::FileAccess::Private);
}

}  // namespace btsvr
