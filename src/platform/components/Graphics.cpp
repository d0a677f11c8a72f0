#include "platform/components/Graphics.h"

#include <algorithm>

#include "platform/values/Text.h"

namespace helmsor {

namespace {

struct IdentEntry {
  int64_t value;
  const char* ident;
};

constexpr IdentEntry kColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    // Older names of two colours: read, never written.
    {clSilver, "clLtGray"}, {clGray, "clDkGray"},
};

constexpr IdentEntry kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"}, {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"}, {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"}, {ARABIC_CHARSET, "ARABIC_CHARSET"}, {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"}, {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"},
};

// The classic Windows scheme, by system colour index (0x00BBGGRR).
constexpr int32_t kClassicScheme[] = {
    0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF,
};

template <size_t N>
bool ToInt(const IdentEntry (&table)[N], std::string_view ident, int64_t* value) {
  std::string id = Trim(ident);
  for (const IdentEntry& e : table)
    if (SameText(e.ident, id)) return *value = e.value, true;
  return false;
}

template <size_t N>
bool ToIdent(const IdentEntry (&table)[N], int64_t value, std::string* ident) {
  for (const IdentEntry& e : table)
    if (e.value == value) return *ident = e.ident, true;
  return false;
}

}  // namespace

const TTypeInfo& TypeColor() {
  static const TTypeInfo t{"TColor", TTypeKind::Integer, {}};
  return t;
}
const TTypeInfo& TypeFontCharset() {
  static const TTypeInfo t{"TFontCharset", TTypeKind::Integer, {}};
  return t;
}
const TTypeInfo& TypeCaption() {
  static const TTypeInfo t{"TCaption", TTypeKind::String, {}};
  return t;
}

bool IdentToColor(std::string_view ident, int64_t* value) { return ToInt(kColors, ident, value); }
bool ColorToIdent(int64_t value, std::string* ident) { return ToIdent(kColors, value, ident); }
bool IdentToCharset(std::string_view ident, int64_t* value) { return ToInt(kCharsets, ident, value); }
bool CharsetToIdent(int64_t value, std::string* ident) { return ToIdent(kCharsets, value, ident); }

int32_t ColorToRGB(TColor color) {
  if (color >= 0) return color & 0xFFFFFF;
  int index = color & 0xFF;
  return index < static_cast<int>(std::size(kClassicScheme)) ? kClassicScheme[index] : 0;
}

}  // namespace helmsor
