// The routines of LanguageController.h: the language and pack folder by code
// page, and single message look-ups.
#include "lang/LanguageController.h"
#include "platform/os/Env.h"
#include "platform/values/StringList.h"

namespace helmsor {

namespace {

const TStringList& Languages() {
  static const TStringList list = [] {
    TStringList l;
    for (const char* line : {"936=CHS", "950=CHT", "437=ENG"}) l.Add(line);
    return l;
  }();
  return list;
}

// The installation folder's "MultiLanguage/<language>/" when the language is
// known and the folder exists; else "" (bare pack names). Without an
// installation folder that is the pack folder below the current directory.
std::string PackFolder(const std::string& installation, const std::string& uiCodePage) {
  std::string lang = CodePageToLangType(uiCodePage);
  if (lang.empty()) return {};
  std::string folder = installation + "MultiLanguage/" + lang + "/";
  return CurrentEnv()->DirExists(folder) ? folder : std::string();
}

}  // namespace

std::string CodePageToLangType(const std::string& codePage) {
  if (codePage.empty()) return {};
  return Languages().Value(codePage);
}

std::string GetClientLangPath() {
  THelmsorIniC ini;
  return PackFolder(ini.FClientPath, ini.FUICodePage);
}

std::string GetServerLangPath() {
  THelmsorIniS ini;
  return PackFolder(ini.FServerPath, ini.FUICodePage);
}

std::string GetLangPath(TDesignType designType) {
  return designType == dtServer ? GetServerLangPath() : GetClientLangPath();
}

std::string ReadLangMsg(const std::string& fileName, const std::string& msgName, const std::string& defaultText) {
  XmlNode node;
  try {
    if (CurrentEnv()->FileExists(fileName)) node = LoadXMLFile(fileName)->FindAttribute(msgName, "Msg");
  } catch (const std::exception&) {
    node = XmlNode();  // any failure counts as not found
  }
  if (!node) return defaultText;
  return GetNodeText(node);
}

void GetLanguageMsg(TDesignType designType, const std::string& formName, const std::string& msgName,
                    std::string& msg, const std::string& defaultText) {
  msg = ReadLangMsg(GetLangPath(designType) + formName + ".Lng", msgName, defaultText);
}

std::shared_ptr<XmlDocument> LoadXMLFile(const std::string& fileName) { return XmlDocument::LoadFile(fileName); }
std::shared_ptr<XmlDocument> LoadXMLText(const std::string& text) { return XmlDocument::LoadText(text); }

void RaiseLangError(const std::string& message) { throw LanguageControllerError(message); }

}  // namespace helmsor
