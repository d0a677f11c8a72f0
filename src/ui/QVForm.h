// TQVForm: the base form of every window of the system.
//
// It carries a code converter (QvConverter) and a language controller
// (LangController), both owned components of the form made with the form's
// design type: dtClient unless a form asks for another (the progress window
// does not), so that they read the client configuration's code pages and
// language packs. Creation fails, and no
// form is made, when the configuration asks for conversion and the
// translation library cannot be loaded.
//
// A form is made with CreateForm, which runs FormCreate once the whole form,
// derived parts included, exists (as the creation handler runs after the
// whole design has been read). The texts are converted once, by ConvertTexts;
// the language packs of the class chain are applied each time the form is
// shown.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "lang/LanguageController.h"
#include "platform/components/Forms.h"
#include "ui/CodeConverter.h"

namespace helmsor {

class TQVForm : public TForm {
  HS_PUBLISHED(TQVForm)

 public:
  explicit TQVForm(TComponent* owner = nullptr, std::string name = {}, TDesignType designType = dtClient);

  TCodeConverter* QvConverter;
  TQvLangController* LangController;

  // The creation handler (OnCreate); see CreateForm.
  virtual void FormCreate(TComponent* sender);
  // The show handler (OnShow): applies the packs of the class chain.
  void FormShow(TComponent* sender);
  // Converts the form's texts the first time only.
  void ConvertTexts();
  std::string GetUICodePage() const { return QvConverter->UICodePage(); }
  TConvertType GetUIConvertType() const { return QvConverter->UIConvertType(); }

  void LoadFormLangPackages(bool withAncestors);
  // Apply to object the packs named after its class chain (with ancestors:
  // from the most distant ancestor below TForm to the object's own class;
  // without: its own class only). The derived variant stops before TQVForm
  // as well. A missing pack is skipped; one that does not parse raises the
  // language controller's error.
  virtual void LoadLangPackages(TComponent* object, bool withAncestors);
  virtual void LoadDerivedLangPackages(TComponent* object, bool withAncestors);
  // msg := message msgName of pack formName, or def (first converted to the
  // interface when convert is set) when the pack or message is missing.
  void GetLangMsg(const std::string& formName, const std::string& msgName, std::string& msg, bool convert,
                  const std::string& def);

  bool Converted() const { return FConverted; }

 protected:
  void DoShow() override { FormShow(this); }

  bool FConverted = false;
  bool FLoadLangOnShow = true;

 private:
  void ApplyPacks(TComponent* object, bool withAncestors, const char* stopBefore);
};

// Makes a form of class F and runs its creation handler.
template <class F, class... Args>
F* CreateForm(Args&&... args) {
  auto form = std::make_unique<F>(std::forward<Args>(args)...);
  form->FormCreate(form.get());
  return form.release();
}

}  // namespace helmsor
