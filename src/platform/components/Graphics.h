// Graphics: colours, character sets, fonts and bitmaps of the headless
// component model.
//
// A colour (TColor) is 0x00BBGGRR, or a system colour: 0x80000000 plus the
// system colour index, as a negative 32-bit number. ColorToRGB resolves
// system colours through the classic Windows scheme, since no desktop is
// there to ask. Bitmaps hold 24-bit RGB pixels in memory; drawing them is the
// host's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/Persistent.h"

namespace helmsor {

using TColor = int32_t;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1), clActiveCaption = SystemColor(2),
                 clInactiveCaption = SystemColor(3), clMenu = SystemColor(4), clWindow = SystemColor(5),
                 clWindowFrame = SystemColor(6), clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                 clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                 clHighlight = SystemColor(13), clHighlightText = SystemColor(14), clBtnFace = SystemColor(15),
                 clBtnShadow = SystemColor(16), clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                 clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                 clInfoBk = SystemColor(24);

// Character sets of fonts.
constexpr int ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77,
              SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129, JOHAB_CHARSET = 130, GB2312_CHARSET = 134,
              CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161, TURKISH_CHARSET = 162,
              VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
              RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255;

const TTypeInfo& TypeColor();        // "TColor", integer
const TTypeInfo& TypeFontCharset();  // "TFontCharset", integer
const TTypeInfo& TypeCaption();      // "TCaption", string

// The registered conversions of those two types (identifiers ignore case).
bool IdentToColor(std::string_view ident, int64_t* value);
bool ColorToIdent(int64_t value, std::string* ident);
bool IdentToCharset(std::string_view ident, int64_t* value);
bool CharsetToIdent(int64_t value, std::string* ident);

// 0x00BBGGRR of a colour; system colours from the classic scheme.
int32_t ColorToRGB(TColor color);

class TFont : public TPersistent {
  HS_PUBLISHED(TFont)
 public:
  std::string Name() const { return Str("Name"); }
  void SetName(const std::string& v) { SetStr("Name", v); }
  int Charset() const { return static_cast<int>(Ord("Charset")); }
  void SetCharset(int v) { SetOrd("Charset", v); }
  // Size in points and Height in pixels (negative: the character height) go
  // together at 96 pixels per inch.
  int Size() const { return static_cast<int>(Ord("Size")); }
  void SetSize(int v) { SetOrd("Size", v); }
  int Height() const { return static_cast<int>(Ord("Height")); }
  void SetHeight(int v) { SetOrd("Height", v); }
  TColor Color() const { return static_cast<TColor>(Ord("Color")); }
  void SetColor(TColor v) { SetOrd("Color", v); }
  int64_t Style() const { return Ord("Style"); }  // bits: fsBold, fsItalic, fsUnderline, fsStrikeOut
  void SetStyle(int64_t v) { SetOrd("Style", v); }
  void Assign(const TFont& other);

 protected:
  void PropChanged(const TPropInfo& p) override;
};
HS_CLASS_TYPE(TypeFont, "TFont")

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap : public TPersistent {
  HS_PUBLISHED(TBitmap)
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // New pixels are black; pixels inside both sizes keep their colour.
  void SetSize(int width, int height);
  // Pixels outside the bitmap read as clNone and are not written.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor rgb);
  void Fill(TColor color);
  // Copies src with its top-left corner at (x, y), clipped to this bitmap.
  void Draw(int x, int y, const TBitmap& src);
  void Assign(const TBitmap& other);

  TPixelFormat PixelFormat() const { return static_cast<TPixelFormat>(Ord("PixelFormat")); }
  void SetPixelFormat(TPixelFormat f) { SetOrd("PixelFormat", static_cast<int64_t>(f)); }
  bool Monochrome() const { return Ord("Monochrome") != 0; }
  void SetMonochrome(bool v) { SetOrd("Monochrome", v ? 1 : 0); }
  // tmAuto (0): the bottom-left pixel; tmFixed (1): the TransparentColor set.
  int TransparentMode() const { return static_cast<int>(Ord("TransparentMode")); }
  TColor TransparentColor() const;
  void SetTransparentColor(TColor c);

 private:
  int width_ = 0, height_ = 0;
  std::vector<TColor> pixels_;  // row-major, each 0x00BBGGRR
};
HS_CLASS_TYPE(TypeBitmap, "TBitmap")

}  // namespace helmsor
