// Thousands as callers and visitors read them.
#include "report/grouped.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace quorvelt {
namespace {

TEST(Grouped, ThousandsSeparatedWholeAndInTenths) {
  struct Whole {
    int64_t n;
    const char* text;
  } wholes[] = {
      {0, "0"},          {999, "999"},           {1000, "1,000"},
      {-1234, "-1,234"}, {1234567, "1,234,567"}, {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const Whole& c : wholes) EXPECT_EQ(Grouped(c.n), c.text) << c.n;
  // Added after what is there, as Grouped writes it, on both sides of every
  // place a comma goes.
  std::vector<int64_t> edges{0, INT64_MIN, INT64_MAX, INT64_MIN + 1};
  for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10) {
    for (int64_t n : {p - 1, p, p + 1}) {
      edges.push_back(n);
      edges.push_back(-n);
    }
  }
  for (int64_t n : edges) {
    std::string out = "<td>";
    AppendGrouped(out, n);
    EXPECT_EQ(out, "<td>" + Grouped(n)) << n;
  }
  struct Tenths {
    double v;
    const char* text;
  } tenths[] = {{0, "0.0"},
                {999.94, "999.9"},
                {999.96, "1,000.0"},
                {12802.5, "12,802.5"},
                {-1234.5, "-1,234.5"},
                {123456.78, "123,456.8"},
                {-99.9, "-99.9"},
                {1e9, "1,000,000,000.0"},
                // Where a tenfold rounded to a double has lost the tenth.
                {934511271693640.9, "934,511,271,693,640.9"},
                {std::numeric_limits<double>::infinity(), "inf"}};
  for (const Tenths& c : tenths) EXPECT_EQ(GroupedTenths(c.v), c.text) << c.v;
  // Averages as a page shows them (a total over a count of days, ties
  // among them), each as printf rounds it, grouped.
  for (int64_t days : {1, 2, 3, 4, 7, 8, 20, 31, 365, 10958}) {
    for (int64_t total = 0; total < 40000; total += 1 + total / 50) {
      const double v = static_cast<double>(total) / static_cast<double>(days);
      char printed[64];
      std::snprintf(printed, sizeof printed, "%.1f", v);
      std::string grouped = printed;
      for (size_t at = grouped.find('.'); at > 3; at -= 3) grouped.insert(at - 3, 1, ',');
      EXPECT_EQ(GroupedTenths(v), grouped) << total << " / " << days;
    }
  }
}

}  // namespace
}  // namespace quorvelt
