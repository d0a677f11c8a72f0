/*
 * Recodes texts between GB and BIG5 by conversion types and code pages taken from the server or
 * the client settings. LoadSettings copies those settings and makes or drops the translator to
 * match; without a translator, values pass through unchanged. ConvertValue sets aside values that
 * need no work, ConvertArray walks arrays element by element, and Translate does the recoding
 * itself.
 */
#include "ui/CodeConverter.h"

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/components/TypInfo.h"

namespace helmsor {

namespace {
const TTypeInfo& TypeDesignType() {
  static const TTypeInfo t{"TDesignType", TTypeKind::Enumeration, {"dtClient", "dtServer"}};
  return t;
}
TPropInfo DesignTypeProp() {
  TPropInfo p = OrdProp("DesignType", TypeDesignType());
  p.get = [](const TPersistent& s) {
    return Variant(static_cast<int32_t>(static_cast<const TCodeConverter&>(s).DesignType()));
  };
  // A value other than dtServer is stored as dtClient, so an out-of-range number cannot reach the
  // field.
  p.set = [](TPersistent& s, const Variant& v) {
    static_cast<TCodeConverter&>(s).SetDesignType(v.AsInt() == dtServer ? dtServer : dtClient);
  };
  return p;
}
}  // namespace

HS_CLASS_TABLE(TCodeConverter, TComponent, DesignTypeProp())

TCodeConverter::TCodeConverter(TComponent* owner, TDesignType designType, std::string name)
    : TComponent(owner, std::move(name)), FDesignType(designType) {
  LoadSettings();
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::SetDesignType(TDesignType designType) {
  if (designType == FDesignType) return;
  // The field must change first: LoadSettings reads it to choose the configuration.
  FDesignType = designType;
  LoadSettings();
}

void TCodeConverter::LoadSettings() {
  auto copy = [this](const auto& ini) {
    FOSCodePage = ini.FOSCodePage;
    FUICodePage = ini.FUICodePage;
    FDBCodePage = ini.FDBCodePage;
    FUIConvertType = ini.FUIConvertType;
    FDBConvertType = ini.FDBConvertType;
  };
  if (FDesignType == dtServer)
    copy(THelmsorIniS());
  else
    copy(THelmsorIniC());
  // The interface type alone decides whether a translator exists, so ConvertValue called with the
  // database type also returns its input while this one is ctNone. A translator already present is
  // kept across a change of design type.
  if (FUIConvertType == ctNone)
    FTranslator.reset();
  else if (!FTranslator)
    FTranslator = std::make_unique<TTranslator>();
}

Variant TCodeConverter::ConvertUIValue(const Variant& value) { return ConvertValue(FUIConvertType, value); }

Variant TCodeConverter::ConvertValue(TConvertType type, const Variant& value) {
  if (type == ctNone || !FTranslator || value.IsEmpty() || value.IsNull()) return value;
  if (value.IsArray()) return ConvertArray(type, value);
  // Types such as ctBig5Font concern fonts and drawing, not the text itself.
  if (type != ctBig5ToGB && type != ctGBToBig5) return value;
  // A value that is not a text goes through AsString and comes back as a text.
  return Variant(Translate(type, value.AsString()));
}

// Handles one and two dimensions, with arrays nested in the elements; an array of three or more
// dimensions is returned unconverted.
Variant TCodeConverter::ConvertArray(TConvertType type, const Variant& value) {
  Variant out = value;
  if (out.DimCount() == 1) {
    for (int32_t i = out.LowBound(1); i <= out.HighBound(1); ++i) {
      Variant& e = out[i];
      if (e.IsArray())
        e = ConvertArray(type, e);
      else if (!e.IsEmpty() && !e.IsNull() && (type == ctBig5ToGB || type == ctGBToBig5))
        e = Variant(Translate(type, e.AsString()));
    }
  } else if (out.DimCount() == 2) {
    for (int32_t i = out.LowBound(1); i <= out.HighBound(1); ++i)
      for (int32_t j = out.LowBound(2); j <= out.HighBound(2); ++j) out.At(i, j) = ConvertValue(type, out.At(i, j));
  }
  return out;
}

std::string TCodeConverter::ConvertBig5ToGB(const std::string& s) {
  return s.empty() || !FTranslator ? s : Translate(ctBig5ToGB, s);
}

std::string TCodeConverter::ConvertGBToBig5(const std::string& s) {
  return s.empty() || !FTranslator ? s : Translate(ctGBToBig5, s);
}

std::string TCodeConverter::Translate(TConvertType type, const std::string& s) {
  // FTranslator must exist here and type must be one of the two directions, which the callers
  // check. For ctGBToBig5 the text goes from the process code page to 936, through the translator
  // to 950, then back to the process code page.
  int cp = CurrentEnv()->AnsiCodePage();
  if (type == ctBig5ToGB) return ConvertCodePage(FTranslator->TranslateBig5ToGB(ConvertCodePage(s, cp, 950)), 936, cp);
  return ConvertCodePage(FTranslator->TranslateGBToBig5(ConvertCodePage(s, cp, 936)), 950, cp);
}

}  // namespace helmsor
