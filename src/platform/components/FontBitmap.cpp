// TFont and TBitmap of platform/components/Graphics.h.
#include <cmath>

#include "platform/components/Graphics.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr int kPixelsPerInch = 96;

// Rounds half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); }

const TTypeInfo& TypeFontName() {
  static const TTypeInfo t{"TFontName", TTypeKind::String, {}};
  return t;
}
const TTypeInfo& TypeFontPitch() {
  static const TTypeInfo t{"TFontPitch", TTypeKind::Enumeration, {"fpDefault", "fpVariable", "fpFixed"}};
  return t;
}
const TTypeInfo& TypeFontStyles() {
  static const TTypeInfo t{"TFontStyles", TTypeKind::Set, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return t;
}
const TTypeInfo& TypePixelFormat() {
  static const TTypeInfo t{"TPixelFormat", TTypeKind::Enumeration,
                           {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit",
                            "pfCustom"}};
  return t;
}
const TTypeInfo& TypeTransparentMode() {
  static const TTypeInfo t{"TTransparentMode", TTypeKind::Enumeration, {"tmAuto", "tmFixed"}};
  return t;
}

}  // namespace

const TClassInfo& TFont::StaticClass() {
  static const TClassInfo info{"TFont", &TPersistent::StaticClass(),
                               {OrdProp("Charset", TypeFontCharset(), DEFAULT_CHARSET),
                                OrdProp("Color", TypeColor(), clWindowText), OrdProp("Height", TypeInteger(), -11),
                                StrProp("Name", TypeFontName(), "MS Sans Serif"), OrdProp("Pitch", TypeFontPitch(), 0),
                                OrdProp("Size", TypeInteger(), 8), OrdProp("Style", TypeFontStyles(), 0)}};
  return info;
}

void TFont::PropChanged(const TPropInfo& p) {
  if (SameText(p.name, "Size")) StoreOrd("Height", -MulDiv(Size(), kPixelsPerInch, 72));
  else if (SameText(p.name, "Height")) StoreOrd("Size", -MulDiv(Height(), 72, kPixelsPerInch));
}

void TFont::Assign(const TFont& other) {
  for (const TPropInfo* p : StaticClass().PropList()) WriteProp(*p, other.ReadProp(*p));
}

namespace {
// Width and Height are the bitmap's own size, not kept in the store.
TPropInfo SizeProp(const char* name, bool width) {
  TPropInfo p = OrdProp(name, TypeInteger());
  if (width) {
    p.get = [](const TPersistent& s) { return Variant(static_cast<const TBitmap&>(s).Width()); };
    p.set = [](TPersistent& s, const Variant& v) {
      auto& b = static_cast<TBitmap&>(s);
      b.SetSize(static_cast<int>(v.AsInt()), b.Height());
    };
  } else {
    p.get = [](const TPersistent& s) { return Variant(static_cast<const TBitmap&>(s).Height()); };
    p.set = [](TPersistent& s, const Variant& v) {
      auto& b = static_cast<TBitmap&>(s);
      b.SetSize(b.Width(), static_cast<int>(v.AsInt()));
    };
  }
  return p;
}
}  // namespace

const TClassInfo& TBitmap::StaticClass() {
  static const TClassInfo info{"TBitmap", &TPersistent::StaticClass(),
                               {SizeProp("Width", true), SizeProp("Height", false), BoolProp("Monochrome"),
                                OrdProp("PixelFormat", TypePixelFormat(), static_cast<int>(TPixelFormat::pfDevice)),
                                OrdProp("TransparentColor", TypeColor(), clDefault),
                                OrdProp("TransparentMode", TypeTransparentMode(), 0)}};
  return info;
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<TColor> next(static_cast<size_t>(width) * height, clBlack);
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x) next[y * width + x] = pixels_[y * width_ + x];
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return pixels_[y * width_ + x];
}

void TBitmap::SetPixel(int x, int y, TColor rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[y * width_ + x] = ColorToRGB(rgb);
}

void TBitmap::Fill(TColor color) { std::fill(pixels_.begin(), pixels_.end(), ColorToRGB(color)); }

void TBitmap::Draw(int x, int y, const TBitmap& src) {
  for (int sy = 0; sy < src.height_; ++sy)
    for (int sx = 0; sx < src.width_; ++sx) SetPixel(x + sx, y + sy, src.pixels_[sy * src.width_ + sx]);
}

void TBitmap::Assign(const TBitmap& other) {
  if (&other == this) return;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  for (const TPropInfo* p : StaticClass().PropList())
    if (p->get == nullptr) WriteProp(*p, other.ReadProp(*p));
}

TColor TBitmap::TransparentColor() const {
  if (TransparentMode() == 1) return static_cast<TColor>(Ord("TransparentColor"));
  return Empty() ? clDefault : Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor c) {
  SetOrd("TransparentColor", c);
  SetOrd("TransparentMode", 1);
}

}  // namespace helmsor
