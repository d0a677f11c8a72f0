#include "ui/DisabledGlyph.h"

#include <algorithm>
#include <vector>

namespace helmsor {

namespace {

int Brightness(int32_t rgb) { return (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF); }

}  // namespace

std::unique_ptr<TBitmap> CreateDisabledGlyph(TBitmap& glyph) {
  glyph.SetPixelFormat(TPixelFormat::pf24bit);
  auto r = std::make_unique<TBitmap>();
  r->Assign(glyph);
  r->SetPixelFormat(TPixelFormat::pf24bit);
  const int32_t t = ColorToRGB(glyph.TransparentColor());
  r->Fill(t);

  // A pixel is marked when it is dark, or lies on the outline: one of its
  // four neighbours (clamped at the edges) is transparent. The mask holds
  // exactly the marked pixels.
  const int w = glyph.Width(), h = glyph.Height();
  std::vector<bool> mask(static_cast<size_t>(w) * h, false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int32_t p = glyph.Pixel(x, y);
      if (p == t) continue;
      bool marked = Brightness(p) < 384 || glyph.Pixel(x, std::max(y - 1, 0)) == t ||
                    glyph.Pixel(x, std::min(y + 1, h - 1)) == t || glyph.Pixel(std::max(x - 1, 0), y) == t ||
                    glyph.Pixel(std::min(x + 1, w - 1), y) == t;
      if (marked) {
        r->SetPixel(x, y, clBlack);
        mask[static_cast<size_t>(y) * w + x] = true;
      }
    }
  }

  // Embossed: the mask in the highlight colour one pixel down and right, then
  // in the shadow colour in place, on the button face.
  r->Fill(ColorToRGB(clBtnFace));
  const int32_t colours[] = {ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)};
  for (int pass = 0; pass < 2; ++pass) {
    int shift = pass == 0 ? 1 : 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (mask[static_cast<size_t>(y) * w + x]) r->SetPixel(x + shift, y + shift, colours[pass]);
  }
  return r;
}

void AddDisabledGlyph(TBitmap* glyph) {
  if (glyph == nullptr) return;
  std::unique_ptr<TBitmap> d = CreateDisabledGlyph(*glyph);
  TBitmap c;
  c.Assign(*glyph);
  const int32_t t = ColorToRGB(glyph->TransparentColor());
  glyph->SetSize(glyph->Width() * 2, glyph->Height());
  glyph->Fill(t);
  glyph->Draw(0, 0, c);
  glyph->Draw(d->Width(), 0, *d);
}

}  // namespace helmsor
