// The PNG picture of a bulletin: its size and the colours of a few cells.
#include <ansilove.h>
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>

#include "view/display.h"

namespace quorvelt {
namespace {

struct Picture {
  png_image image{};
  std::vector<uint8_t> rgb;
  std::array<uint8_t, 3> At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture Read(const std::string& png) {
  Picture p;
  p.image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&p.image, png.data(), png.size()));
  p.image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(p.image));
  EXPECT_TRUE(png_image_finish_read(&p.image, nullptr, p.rgb.data(), 0, nullptr));
  return p;
}

// The first pixel row, from the top, that holds the colour; -1 when none does.
int FirstRowWith(const Picture& p, std::array<uint8_t, 3> colour) {
  for (int y = 0; y < static_cast<int>(p.image.height); ++y) {
    for (int x = 0; x < static_cast<int>(p.image.width); ++x) {
      if (p.At(x, y) == colour) return y;
    }
  }
  return -1;
}

TEST(DisplayPng, TheSampleBulletinAsAPcScreen) {
  std::ifstream in(QUORVELT_SAMPLE_BULLETIN, std::ios::binary);
  ASSERT_TRUE(in);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<DisplayRow> rows = LayOutDisplayFile(bytes);
  const Result<std::string, PictureFailure> png = DrawDisplayPng(DisplayAsAnsiArt(rows));
  ASSERT_TRUE(png.ok()) << PictureFailureText(png.status());
  Picture p = Read(*png);
  EXPECT_EQ(p.image.width, 80u * 9);  // 80 columns of the 9-pixel PC font
  EXPECT_GE(p.image.height, 14u * 16);
  const std::array<uint8_t, 3> light_cyan{0x55, 0xff, 0xff}, cyan{0x00, 0xaa, 0xaa},
      light_grey{0xaa, 0xaa, 0xaa}, yellow{0xff, 0xff, 0x55};
  // The frame in @X0B from the top, the title in @X0E inside it, then the
  // first GREENBAR row on cyan (@X38) above the next on light grey (@X78).
  int frame = FirstRowWith(p, light_cyan);
  EXPECT_GE(frame, 0);
  EXPECT_LT(frame, 16);  // in the first text row
  int title = FirstRowWith(p, yellow), first = FirstRowWith(p, cyan),
      second = FirstRowWith(p, light_grey);
  EXPECT_GT(title, 0);
  EXPECT_GT(first, title);
  EXPECT_GT(second, first);
  EXPECT_EQ(p.At(0, first), cyan);  // the row's colour from its first column
}

// Whether any pixel of the text cell at `column`, `row` has the colour.
bool CellHas(const Picture& p, int column, int row, std::array<uint8_t, 3> colour) {
  const int height = static_cast<int>(p.image.height) / std::max(1, row + 1);
  for (int y = row * height; y < (row + 1) * height; ++y) {
    for (int x = column * 9; x < column * 9 + 9; ++x) {
      if (p.At(x, y) == colour) return true;
    }
  }
  return false;
}

TEST(DisplayPng, ALineEndingInABlankAndOneCharacterShowsBoth) {
  const Result<std::string, PictureFailure> png =
      DrawDisplayPng(DisplayAsAnsiArt(LayOutDisplayFile("@X0FA B\r\n")));
  ASSERT_TRUE(png.ok()) << PictureFailureText(png.status());
  Picture p = Read(*png);
  const std::array<uint8_t, 3> white{0xff, 0xff, 0xff};
  EXPECT_TRUE(CellHas(p, 0, 0, white));
  EXPECT_FALSE(CellHas(p, 1, 0, white));
  EXPECT_TRUE(CellHas(p, 2, 0, white)) << "the last character was dropped";
}

TEST(DisplayPng, NothingToShowIsAnEmptyPicture) {
  const Result<std::string, PictureFailure> png = DrawDisplayPng("");
  ASSERT_TRUE(png.ok()) << PictureFailureText(png.status());
  Picture p = Read(*png);
  EXPECT_EQ(p.image.width, 80u * 9);
  EXPECT_FALSE(CellHas(p, 0, 0, {0xaa, 0xaa, 0xaa}));
}

// A failure is told in the renderer's words for its number, in the viewer's
// where the renderer has none.
TEST(DisplayPng, FailuresAreToldInTheRenderersWords) {
  using Kind = PictureFailure::Kind;
  const struct {
    PictureFailure failure;
    const char* text;
  } cases[] = {
      {{Kind::kCannotStart, 0}, "cannot start the renderer"},
      {{Kind::kNotDrawn, ANSILOVE_MEMORY_ERROR}, "Memory allocation error."},
      {{Kind::kNotDrawn, ANSILOVE_RANGE_ERROR}, "Value out of allowed range."},
      {{Kind::kNotDrawn, 0}, "cannot draw the picture"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.failure.ok());
    EXPECT_EQ(PictureFailureText(c.failure), c.text);
  }
  EXPECT_TRUE(PictureFailure{}.ok());
}

}  // namespace
}  // namespace quorvelt
