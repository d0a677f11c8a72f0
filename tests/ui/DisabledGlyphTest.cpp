// The disabled image of a glyph, pixel for pixel on a small fixture, and the
// two-image strip made from it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/DisabledGlyph.h"

namespace helmsor::test {
namespace {

constexpr int32_t kT = 0xFF00FF;  // transparent (the bottom-left pixel)
constexpr int32_t kDark = 0x000000;
constexpr int32_t kLight = 0xFFFFFF;
constexpr int32_t kFace = 0xC0C0C0, kHighlight = 0xFFFFFF, kShadow = 0x808080;

// Rows of a picture, one letter a pixel.
TBitmap* Paint(TBitmap* b, const std::vector<std::string>& rows, const std::map<char, int32_t>& colours) {
  b->SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      b->SetPixel(static_cast<int>(x), static_cast<int>(y), colours.at(rows[y][x]));
  return b;
}

std::vector<std::string> Picture(const TBitmap& b, const std::map<int32_t, char>& letters) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      auto it = letters.find(b.Pixel(x, y));
      row += it != letters.end() ? it->second : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

const std::map<char, int32_t> kIn = {{'T', kT}, {'D', kDark}, {'L', kLight}};

// Dark pixels and pixels next to a transparent one are marked; the marks come
// out in shadow grey, with a highlight one pixel down and to the right, on
// the button face. The light pixel (2,0) borders only opaque pixels and is
// not marked; a highlight that falls outside the image is dropped.
const std::vector<std::string> kGlyph = {
    "TDLL",
    "TLLL",
    "TDLD",
};
const std::vector<std::string> kDisabled = {
    "FSFF",
    "FSHF",
    "FSHS",
};

TEST(DisabledGlyph, EmbossesTheMarkedPixels) {
  TBitmap glyph;
  Paint(&glyph, kGlyph, kIn);
  std::unique_ptr<TBitmap> d = CreateDisabledGlyph(glyph);
  EXPECT_EQ(glyph.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(d->PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Picture(*d, {{kFace, 'F'}, {kHighlight, 'H'}, {kShadow, 'S'}}), kDisabled);
}

TEST(DisabledGlyph, AGlyphOfWidthWBecomesAStripOf2W) {
  TBitmap glyph;
  Paint(&glyph, kGlyph, kIn);
  AddDisabledGlyph(&glyph);
  ASSERT_EQ(glyph.Width(), 8);
  ASSERT_EQ(glyph.Height(), 3);
  // Light and highlight are the same white: compare the left image with its
  // own letters and the right one with the disabled letters.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(glyph.Pixel(x, y), kIn.at(kGlyph[y][x])) << x << "," << y;
    for (int x = 0; x < 4; ++x) {
      char want = kDisabled[y][x];
      int32_t colour = want == 'F' ? kFace : want == 'H' ? kHighlight : kShadow;
      EXPECT_EQ(glyph.Pixel(4 + x, y), colour) << 4 + x << "," << y;
    }
  }
  AddDisabledGlyph(nullptr);  // a null glyph is left alone
}

}  // namespace
}  // namespace helmsor::test
