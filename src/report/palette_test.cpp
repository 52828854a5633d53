// The palette's contrast, computed: every line against both backgrounds.
#include "report/palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace quorvelt {
namespace {

TEST(Palette, ContrastOfKnownColours) {
  struct Case {
    Rgb a, b;
    double ratio;
  } cases[] = {
      {{0, 0, 0}, {255, 255, 255}, 21.0},
      {{255, 255, 255}, {255, 255, 255}, 1.0},
      {{118, 118, 118}, {255, 255, 255}, 4.54},  // the lightest grey that passes 4.5:1
      // The chart's earlier messages and downloads colours fell short.
      {{217, 166, 0}, {255, 255, 255}, 2.23},
      {{51, 179, 51}, {255, 255, 255}, 2.75},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << HexColour(c.a);
    EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
  }
}

// Each channel's two digits in their place, as printf's %02x writes them.
TEST(Palette, HexColourAsPrintfWritesIt) {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    for (const Rgb c :
         {Rgb{b, 0, 0}, Rgb{0, b, 0}, Rgb{0, 0, b}, Rgb{b, b, static_cast<uint8_t>(255 - v)}}) {
      char want[8];
      std::snprintf(want, sizeof want, "#%02x%02x%02x", c.r, c.g, c.b);
      EXPECT_EQ(HexColour(c), want);
    }
  }
}

TEST(Palette, EveryLineStandsOutAndDiffersByMoreThanColour) {
  std::set<int> markers;
  std::set<std::vector<double>> dashes;
  for (int i = 0; i < kCounterCount; ++i) {
    const LineStyle& s = kLineStyles[static_cast<size_t>(i)];
    const double light = ContrastRatio(s.light, kLightScheme.background);
    const double dark = ContrastRatio(s.dark, kDarkScheme.background);
    // Printed, so the figures can be quoted.
    std::printf("%-9s %s on white %.2f:1, %s on %s %.2f:1\n", kCounterPlural[i],
                HexColour(s.light).c_str(), light, HexColour(s.dark).c_str(),
                HexColour(kDarkScheme.background).c_str(), dark);
    EXPECT_GE(light, 3.0) << kCounterPlural[i];
    EXPECT_GE(dark, 3.0) << kCounterPlural[i];
    markers.insert(static_cast<int>(s.marker));
    dashes.insert(std::vector<double>(s.dashes.begin(), s.dashes.begin() + s.dash_count));
  }
  EXPECT_EQ(markers.size(), static_cast<size_t>(kCounterCount));
  EXPECT_EQ(dashes.size(), static_cast<size_t>(kCounterCount));
  for (const Scheme& scheme : {kLightScheme, kDarkScheme}) {
    EXPECT_GE(ContrastRatio(scheme.text, scheme.background), 4.5);
    EXPECT_GE(ContrastRatio(scheme.gap, scheme.background), 3.0);
  }
}

}  // namespace
}  // namespace quorvelt
