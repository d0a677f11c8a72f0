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
#include "platform/Component.h"
#include "platform/StringList.h"
#include "ui/TranslatorU.h"

namespace helmsor {

class TCodeConverter : public TComponent {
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

 private:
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
