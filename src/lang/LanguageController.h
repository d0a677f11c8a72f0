// LanguageController: opens one language pack and hands it to a reader that
// applies it to a window, and finds single message texts in packs.
//
// Packs are "<installation>/MultiLanguage/<CHS|CHT|ENG>/<pack>.Lng", the
// language chosen by the configured interface code page (936, 950, 437); the
// installation is the client folder (dtClient) or the server folder
// (dtServer); without an installation folder the pack folder is the one below
// the current directory. Without a language or with no such folder on disk a
// pack name stays a bare file name, looked for in the current directory.
//
// A controller is closed (no document, no reader) until activated; changing
// its file, its text or its pack name closes it; a failed activation leaves
// it closed and raises LanguageControllerError. The controller owns its
// reader, its exclusion list and its text. Message look-ups never raise:
// anything that fails gives the default. Nothing is cached. All texts are in
// the process code page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/HelmsorINI.h"
#include "helmsor/Exceptions.h"
#include "lang/LangCommon.h"
#include "platform/components/Classes.h"
#include "platform/components/Component.h"

namespace helmsor {

class LanguageControllerError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "LanguageControllerError"; }
};

using TNotifyEvent = std::function<void(TComponent* sender)>;

class TLanguageController : public TComponent {
  HS_PUBLISHED(TLanguageController)
 public:
  explicit TLanguageController(TComponent* owner = nullptr, std::string name = {});
  ~TLanguageController() override;

  // True while a document with a root element is open.
  bool Active() const;
  // Opening or closing (see the unit's header); while the design is being
  // read the value is only kept and applied by Loaded.
  void SetActive(bool value);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name);
  TStrings& XMLText() { return FXMLText; }
  TStrings& ExcludeControls() { return FExcludeControls; }
  // Copies the list; nullptr clears it.
  void SetExcludeControls(const TStringList* list);
  // The open pack's reader; raises "No active LanguageController!" when closed.
  TLangReader* GetReader() const;

  TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  // Copied into a reader when it is created.
  TLoadComponentEvent BeforeLoadComponent, AfterLoadComponent;

 protected:
  void Loaded() override;
  virtual void DoAfterClose();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoBeforeOpen();
  virtual void DoAfterLoadComponent(TComponent* c, const XmlNode& n);
  virtual void DoBeforeLoadComponent(TComponent* c, const XmlNode& n);

 private:
  void Open();
  void CloseDocument();
  std::string FFileName;
  TStrings FXMLText;
  std::shared_ptr<XmlDocument> FXMLDoc;
  std::unique_ptr<TLangReader> FReader;
  TStrings FExcludeControls;
  bool FStreamedActive = false;
};

// The controller placed on windows: the pack by name, below the client or
// the server installation.
class TQvLangController : public TLanguageController {
  HS_PUBLISHED(TQvLangController)
 public:
  using TLanguageController::TLanguageController;
  TDesignType DesignType() const { return static_cast<TDesignType>(Ord("DesignType")); }
  void SetDesignType(TDesignType t) { SetOrd("DesignType", t); }
  const std::string& LangPackageName() const { return FLangPackageName; }
  // A new name sets FileName to the pack of that name (and so closes).
  void SetLangPackageName(const std::string& name);

 private:
  std::string FLangPackageName;
};

std::string CodePageToLangType(const std::string& codePage);
std::string GetClientLangPath();
std::string GetServerLangPath();
std::string GetLangPath(TDesignType designType);
std::string ReadLangMsg(const std::string& fileName, const std::string& msgName, const std::string& defaultText);
void GetLanguageMsg(TDesignType designType, const std::string& formName, const std::string& msgName,
                    std::string& msg, const std::string& defaultText);
std::shared_ptr<XmlDocument> LoadXMLFile(const std::string& fileName);
std::shared_ptr<XmlDocument> LoadXMLText(const std::string& text);
[[noreturn]] void RaiseLangError(const std::string& message);

}  // namespace helmsor
