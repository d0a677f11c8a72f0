/*
 * Turns a language pack, given as lines of text or as a file, into a parsed document with a reader
 * on top, and drops both together on closing. SetActive is the switch: it does nothing when the
 * state already matches, and otherwise opens or closes with the matching events around it. The
 * setters for text and file name end in closing, because the open document no longer matches its
 * source. While a design is loading, SetActive only stores the value for Loaded.
 */
#include "lang/LanguageController.h"

#include "platform/values/Text.h"

namespace helmsor {

namespace {

const char* const kCannotFindFile = "Cannot Find File %s!";
const char* const kNoActiveController = "No active LanguageController!";

const TTypeInfo& TypeDesignType() {
  static const TTypeInfo t{"TDesignType", TTypeKind::Enumeration, {"dtClient", "dtServer"}};
  return t;
}

TPropInfo ActiveProp() {
  TPropInfo p = BoolProp("Active");
  p.get = [](const TPersistent& s) { return Variant(static_cast<const TLanguageController&>(s).Active() ? 1 : 0); };
  p.set = [](TPersistent& s, const Variant& v) { static_cast<TLanguageController&>(s).SetActive(v.AsInt() != 0); };
  return p;
}

TPropInfo PackageNameProp() {
  TPropInfo p = StrProp("LangPackageName");
  p.get = [](const TPersistent& s) { return Variant(static_cast<const TQvLangController&>(s).LangPackageName()); };
  p.set = [](TPersistent& s, const Variant& v) { static_cast<TQvLangController&>(s).SetLangPackageName(v.AsString()); };
  return p;
}

TPropInfo ExcludeProp() {
  TPropInfo p;
  p.name = "ExcludeControls";
  p.type = &TypeStrings();
  p.object = [](const TPersistent& s) -> TPersistent* {
    return &const_cast<TLanguageController&>(static_cast<const TLanguageController&>(s)).ExcludeControls();
  };
  return p;
}

}  // namespace

HS_CLASS_TABLE(TLanguageController, TComponent)
HS_CLASS_TABLE(TQvLangController, TLanguageController, ActiveProp(), ExcludeProp(), PackageNameProp(),
               OrdProp("DesignType", TypeDesignType(), dtClient))

TLanguageController::TLanguageController(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {
  // SetFileName stores the new name before it clears the text, so this handler then sees a count
  // of 0 and leaves the name alone; only text that has lines displaces the file.
  FXMLText.SetOnChange([this](TStringsChange, int) {
    if (Loading()) return;
    if (FXMLText.Count() > 0) FFileName.clear();
    SetActive(false);
  });
  FExcludeControls.SetOnChange([this](TStringsChange, int) {
    if (FReader) FReader->SetExcludeList(&FExcludeControls.List());
  });
}

// Members die in reverse order of declaration, which would destroy FExcludeControls before the
// reader that was given its list's address, so the reader goes first.
TLanguageController::~TLanguageController() { FReader.reset(); }

bool TLanguageController::Active() const { return FXMLDoc && FXMLDoc->DocumentElement(); }

void TLanguageController::SetActive(bool value) {
  if (Loading()) {
    FStreamedActive = value;
    return;
  }
  if (value == Active()) return;
  if (value) {
    Open();
  } else {
    DoBeforeClose();
    CloseDocument();
    DoAfterClose();
  }
}

void TLanguageController::Open() {
  DoBeforeOpen();
  // Active() counts a document without a root element as closed, so one may still be held here.
  CloseDocument();
  if (FXMLText.Count() > 0) {
    FXMLDoc = LoadXMLText(FXMLText.Text());
  } else {
    if (FFileName.empty()) {
      std::string message = kCannotFindFile;
      RaiseLangError(message.replace(message.find("%s"), 2, FFileName));
    }
    FXMLDoc = LoadXMLFile(FFileName);
  }
  // The reason is copied out first because CloseDocument lets go of the document; the raise then
  // leaves the controller closed.
  if (FXMLDoc->ParseErrorCode() != 0) {
    std::string reason = FXMLDoc->ParseErrorReason();
    CloseDocument();
    RaiseLangError(reason);
  }
  FReader = std::make_unique<TLangReader>(FXMLDoc);
  FReader->SetExcludeList(&FExcludeControls.List());
  // Handlers assigned to the controller after this point reach a reader only at the next opening.
  FReader->FBeforeLoad = BeforeLoadComponent;
  FReader->FAfterLoad = AfterLoadComponent;
  DoAfterOpen();
}

void TLanguageController::CloseDocument() {
  FXMLDoc.reset();
  FReader.reset();
}

void TLanguageController::SetFileName(const std::string& name) {
  if (name == FFileName) return;
  FFileName = name;
  FXMLText.Clear();  // closes
  SetActive(false);
}

void TLanguageController::SetExcludeControls(const TStringList* list) {
  if (list == nullptr) FExcludeControls.Clear();
  else FExcludeControls.Assign(*list);
}

TLangReader* TLanguageController::GetReader() const {
  if (!Active()) RaiseLangError(kNoActiveController);
  return FReader.get();
}

void TLanguageController::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) SetActive(true);
}

// Calling an empty std::function throws, so each of these hooks tests its event first.
void TLanguageController::DoAfterClose() {
  if (AfterClose) AfterClose(this);
}
void TLanguageController::DoAfterOpen() {
  if (AfterOpen) AfterOpen(this);
}
void TLanguageController::DoBeforeClose() {
  if (BeforeClose) BeforeClose(this);
}
void TLanguageController::DoBeforeOpen() {
  if (BeforeOpen) BeforeOpen(this);
}
void TLanguageController::DoAfterLoadComponent(TComponent* c, const XmlNode& n) {
  if (AfterLoadComponent) AfterLoadComponent(c, n);
}
void TLanguageController::DoBeforeLoadComponent(TComponent* c, const XmlNode& n) {
  if (BeforeLoadComponent) BeforeLoadComponent(c, n);
}

void TQvLangController::SetLangPackageName(const std::string& name) {
  if (name == FLangPackageName) return;
  FLangPackageName = name;
  // The path is worked out at this moment: with language ENG and an existing folder, Main becomes
  // MultiLanguage/ENG/Main.Lng below the installation, else plain Main.Lng.
  SetFileName(GetLangPath(DesignType()) + name + ".Lng");
}

}  // namespace helmsor
