// The disabled image of a button glyph, and two-image glyph strips, as the
// base form makes them for its buttons (unit QVForm).
//
// Bitmaps are headless 24-bit pixel stores; the host draws them. The colours
// of the embossed image are the system's button face, highlight and shadow,
// resolved through the classic scheme.
#pragma once

#include <memory>

#include "platform/components/Graphics.h"

namespace helmsor {

// A new bitmap of the glyph's size with the embossed, greyed image a disabled
// button shows; the caller owns it. The glyph is switched to 24 bits per pixel.
std::unique_ptr<TBitmap> CreateDisabledGlyph(TBitmap& glyph);
// Makes a one-image glyph a strip of two: its own image on the left, the
// disabled one on the right. A null glyph is left alone.
void AddDisabledGlyph(TBitmap* glyph);

}  // namespace helmsor
