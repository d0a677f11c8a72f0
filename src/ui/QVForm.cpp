/*
 * Gives windows their common design, a code converter and a language controller, then prepares
 * their components and applies language packs. The constructor makes the two helpers; FormCreate
 * must run after derived constructors, because it walks the components they add. Showing the form
 * leads to ApplyPacks, which does the work for the pack-loading methods through the one shared
 * LangController.
 */
#include "ui/QVForm.h"

#include <vector>

#include "lang/LangCommon.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"
#include "platform/os/Env.h"
#include "platform/components/Menus.h"
#include "platform/components/TypInfo.h"
#include "ui/DisabledGlyph.h"

namespace helmsor {

HS_CLASS_TABLE(TQVForm, TForm)

TQVForm::TQVForm(TComponent* owner, std::string name, TDesignType designType) : TForm(owner, std::move(name)) {
  // The design of the base form, inherited unless a derived form sets it.
  Font().SetCharset(1);  // DEFAULT_CHARSET
  Font().SetColor(clWindowText);
  Font().SetHeight(-13);
  Font().SetName(FromUtf8("宋体"));
  SetOrdProp(this, "KeyPreview", 1);
  SetOrdProp(this, "Position", 4);  // poScreenCenter
  SetOrdProp(this, "Scaled", 0);
  SetOrdProp(this, "ShowHint", 1);
  // May throw when the translation library cannot be loaded. The form owns both helpers, so they
  // also turn up among its components in FormCreate.
  QvConverter = new TCodeConverter(this, designType, "QvConverter");
  LangController = new TQvLangController(this, "LangController");
  LangController->SetDesignType(designType);
}

void TQVForm::FormCreate(TComponent* /*sender*/) {
  FConverted = false;
  FLoadLangOnShow = true;
  const bool english = GetUICodePage() == "437";
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (IsPublishedProp(c, "ImeName")) helmsor::SetStrProp(c, "ImeName", "");
    if (english && IsPublishedProp(c, "Font")) {
      // GB2312, not ANSI: the English interface still shows Chinese data.
      TrySetPropPath(c, "Font.Charset", Variant(int32_t{134}));
      TrySetPropPath(c, "Font.Name", Variant("Tahoma"));
    }
    // A one-image glyph gets its disabled image beside it.
    auto twoImages = [](TBitmap& glyph, int numGlyphs, auto setNumGlyphs) {
      // Skipping glyphs that already count two images also keeps a repeated FormCreate from
      // doubling them again.
      if (numGlyphs != 1) return;
      // A 16 by 16 glyph becomes a 32 by 16 strip; the count must then become 2, or the button
      // would treat the strip as one image.
      AddDisabledGlyph(&glyph);
      setNumGlyphs(2);
    };
    if (auto* sb = dynamic_cast<TSpeedButton*>(c))
      twoImages(sb->Glyph(), sb->NumGlyphs(), [sb](int n) { sb->SetNumGlyphs(n); });
    else if (auto* bb = dynamic_cast<TBitBtn*>(c))
      twoImages(bb->Glyph(), bb->NumGlyphs(), [bb](int n) { bb->SetNumGlyphs(n); });
  }
}

void TQVForm::FormShow(TComponent* /*sender*/) {
  // A derived form that clears this flag must do so after FormCreate, which sets it to true.
  if (FLoadLangOnShow) LoadFormLangPackages(true);
}

void TQVForm::ConvertTexts() {
  if (FConverted) return;
  QvConverter->ConvertForm(this, "", true);
  // Set after the conversion, so a call that throws can be repeated, while a finished one is not:
  // texts already converted would be recoded again.
  FConverted = true;
}

void TQVForm::LoadFormLangPackages(bool withAncestors) { LoadLangPackages(this, withAncestors); }

void TQVForm::LoadLangPackages(TComponent* object, bool withAncestors) {
  ApplyPacks(object, withAncestors, "TForm");
}

void TQVForm::LoadDerivedLangPackages(TComponent* object, bool withAncestors) {
  ApplyPacks(object, withAncestors, "TQVForm");
}

void TQVForm::ApplyPacks(TComponent* object, bool withAncestors, const char* stopBefore) {
  if (object == nullptr) return;
  // Class names from the object's class towards the root, stopping before
  // stopBefore; applied from the most distant ancestor to the class itself.
  std::vector<std::string> names;
  if (withAncestors) {
    for (const std::string& n : object->ClassType().Chain()) {
      // For the chain TfrmStatus, TQVForm, TForm, stopping before TForm leaves TQVForm then
      // TfrmStatus; stopping before TQVForm leaves TfrmStatus. The class's own pack comes last and
      // so overrides its ancestors' values.
      if (SameText(n, "TForm") || SameText(n, stopBefore)) break;
      names.insert(names.begin(), n);
    }
  } else {
    names.push_back(object->ClassName());
  }
  for (const std::string& name : names) {
    // The name must be set before FileName is asked, since the file depends on it.
    LangController->SetLangPackageName(name);
    if (!CurrentEnv()->FileExists(LangController->FileName())) continue;
    LangController->SetActive(true);
    LangController->GetReader()->ReadComponent(object);
  }
}

void TQVForm::GetLangMsg(const std::string& formName, const std::string& msgName, std::string& msg, bool convert,
                         const std::string& def) {
  // Conversion applies to the default text; a message found in the pack is not converted here.
  std::string d = convert ? QvConverter->ConvertUIValue(Variant(def)).AsString() : def;
  GetLanguageMsg(LangController->DesignType(), formName, msgName, msg, d);
}

}  // namespace helmsor
