// Thousands as callers and visitors read them.
#include "report/grouped.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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
                {std::numeric_limits<double>::infinity(), "inf"}};
  for (const Tenths& c : tenths) EXPECT_EQ(GroupedTenths(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace quorvelt
