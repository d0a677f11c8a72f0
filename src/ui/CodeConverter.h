// TCodeConverter: converts a window's texts between GB and BIG5 and gives its
// fonts a Chinese face and character set, as the configured interface code
// page asks.
//
// The settings (the three code pages and the two conversion types) are read
// from the server or the client configuration, by the design type given to
// the constructor; setting DesignType later reads them again. A translator
// (and with it the translation library) exists exactly while UIConvertType is
// not none; its load errors surface from the constructor and from
// SetDesignType, and leave no converter, resp. the converter without a
// translator and with the settings of the failed design type.
//
// Texts are 8-bit texts in the process code page, as every text of this
// system: the converter hands the translator GB (936) text and takes BIG5
// (950) text back, converting from and to the process code page around it.
// Without a translator every conversion returns its input.
#pragma once

#include <memory>
#include <string>

#include "config/HelmsorINI.h"
#include "helmsor/Variant.h"
#include "platform/components/Component.h"
#include "platform/components/Controls.h"
#include "platform/values/StringList.h"
#include "ui/TranslatorU.h"

namespace helmsor {

class TCodeConverter : public TComponent {
  HS_PUBLISHED(TCodeConverter)

 public:
  explicit TCodeConverter(TComponent* owner = nullptr, TDesignType designType = dtClient,
                          std::string name = "QvConverter");
  ~TCodeConverter() override;

  TDesignType DesignType() const { return FDesignType; }
  // Reads the settings of the new design type when it differs.
  void SetDesignType(TDesignType designType);

  const std::string& UICodePage() const { return FUICodePage; }
  const std::string& DBCodePage() const { return FDBCodePage; }
  const std::string& OSCodePage() const { return FOSCodePage; }
  TConvertType UIConvertType() const { return FUIConvertType; }
  TConvertType DBConvertType() const { return FDBConvertType; }
  bool HasTranslator() const { return FTranslator != nullptr; }
  // Entries "<component name>\x03<property names>" that ConvertForm treats apart.
  TStringList& ExceptList() { return FExceptList; }

  Variant ConvertUIValue(const Variant& value);
  Variant ConvertValue(TConvertType type, const Variant& value);
  // One text; an empty text is returned without calling the translator.
  std::string ConvertBig5ToGB(const std::string& s);
  std::string ConvertGBToBig5(const std::string& s);

  // Face "SimSun"; character set 136 (BIG5) for types 2 and 3, else 134 (GB).
  static void SetTypeFont(TConvertType type, TFont* font);
  // When the system's code page is BIG5 and there is a translator, the
  // control's text (a window's caption) from GB to BIG5, whatever
  // UIConvertType says: the system draws window captions in its own code page.
  void ConvertWindowCaption(TControl* control);

  // Property converters: each does nothing when the component lacks the
  // property (or has it with another type).
  void ConvertCaption(TComponent* c, TConvertType type);
  void ConvertHint(TComponent* c, TConvertType type);  // Hint, then ButtonHint
  void ConvertFont(TComponent* c, TConvertType type);
  void ConvertTitleFont(TComponent* c, TConvertType type);
  void ConvertItems(TComponent* c, TConvertType type);
  void ConvertLines(TComponent* c, TConvertType type);
  void ConvertStyle(TComponent* c, TConvertType type);
  void ConvertPanels(TComponent* c, TConvertType type);
  // True when c publishes a property of that name whose type has that name
  // (both ignoring case).
  static bool HasTypedProperty(const TPersistent* c, const std::string& propName, const std::string& typeName);

  // Converts a window and the components it owns (once per call: a second
  // call converts again). Nothing happens without a translator. The screen
  // fonts and the application's hint window change for the whole process.
  // exceptSwitch: when not empty, ExceptList entries hold their components
  // back; deep: tree views and string grids are converted too.
  void ConvertForm(TComponent* form, const std::string& exceptSwitch, bool deep);

 private:
  // Converts a whole text value with type (1 or 2; others leave it).
  std::string ConvertText(TConvertType type, const std::string& s);
  void ConvertStrProp(TComponent* c, const char* name, TConvertType type);
  // Converts a list in one piece, keeping a combo box's selection.
  void ConvertList(TComponent* c, const char* name, TConvertType type);
  // The class steps of ConvertForm.
  void ConvertClass(TComponent* c, TConvertType type, bool deep);
  // "Converted" of the class steps: BIG5 to GB for type 1, GB to BIG5 for 2.
  std::string Converted(TConvertType type, const std::string& s);

  void LoadSettings();
  // One text through the translator in the direction of type (1 or 2).
  std::string Translate(TConvertType type, const std::string& s);
  Variant ConvertArray(TConvertType type, const Variant& value);

  TDesignType FDesignType;
  std::string FOSCodePage = "936";
  std::string FUICodePage = "936";
  std::string FDBCodePage = "936";
  TConvertType FUIConvertType = ctNone;
  TConvertType FDBConvertType = ctNone;
  TStringList FExceptList;
  std::unique_ptr<TTranslator> FTranslator;
};

}  // namespace helmsor
