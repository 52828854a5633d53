// The figures as the summary prints them, on the crafted board: one
// computation, its text checked line by line against the hand-worked
// figures of the other tests.
#include "report/figures.h"

#include <gtest/gtest.h>

#include "report/figures_text.h"
#include "report/testing/crafted_history.h"

namespace quorvelt {
namespace {

std::string Text(const FigureRequest& request, uint8_t sections) {
  Figures figures(request);
  for (const NodeDay& d : CraftedBoard()) figures.Add(d);
  figures.Finish();
  std::string out;
  AppendFiguresText(out, figures, sections);
  return out;
}

TEST(Figures, TheSummaryText) {
  FigureRequest request;
  request.top = 2;
  request.trend_period = Period::kWeek;
  // The busiest days, the records and the nodes as the figures' own tests
  // have them; the week of 12/07 is still running on 12/11.
  EXPECT_EQ(
      Text(request, 0xff),
      "\n"
      "Nodes side by side, 2026-11-29 to 2026-12-11\n"
      "  node      calls   share  busiest day\n"
      "     0      4,250  100.0%  2026-12-09 (600)\n"
      "     1      1,300   30.6%  2026-12-09 (300)\n"
      "\n"
      "Records of node 0, the whole history\n"
      "             busiest day                         busiest week          busiest month\n"
      "  calls      2026-12-09 (600)                    2026-W49  2,350       2026-12  3,850\n"
      "  messages   2026-11-30 (35)                     2026-W49  110         2026-12  150\n"
      "  downloads  2026-12-09 (6)                      2026-W49  23          2026-12  38\n"
      "  uploads    2026-12-02 (1)                      2026-W50  2           2026-12  3\n"
      "\n"
      "Milestones, 2026-11-29 to 2026-12-11\n"
      "  The 100,000th message came on 11/30/26\n"
      "  The 1,000,000th call came between 12/05/26 and 12/08/26\n"
      "  The 10,000th download came between 12/05/26 and 12/08/26\n"
      "  The 1,000th upload came between 12/05/26 and 12/08/26\n"
      "\n"
      "The 2 busiest days by calls, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-09 (600)\n"
      "    2  2026-12-02 (500)\n"
      "The 2 busiest days by messages, 2026-11-29 to 2026-12-11\n"
      "    1  2026-11-30 (35)\n"
      "    2  2026-12-09 (30)\n"
      "The 2 busiest days by downloads, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-09 (6)\n"
      "    2  2026-12-02 (5)\n"
      "The 2 busiest days by uploads, 2026-11-29 to 2026-12-11\n"
      "    1  2026-12-02 (1)\n"
      "    2  2026-12-09 (1)\n"
      "\n"
      "Days of the week, on average a day\n"
      "                 Mon      Tue      Wed      Thu      Fri      Sat      Sun\n"
      "  calls        350.0    300.0    550.0    225.0    400.0    300.0    300.0\n"
      "  messages      22.5     10.0     20.0     10.0     20.0     10.0     10.0\n"
      "  downloads      3.5      3.0      5.5      2.0      4.0      3.0      3.0\n"
      "  uploads        0.0      0.5      1.0      0.0      0.0      0.0      0.0\n"
      "  Wednesdays are our busiest night: 550 calls on average\n"
      "\n"
      "Nights recorded, node 0, 2026-11-29 to 2026-12-11\n"
      "  Last reset: 2026-12-10, 1 day before 2026-12-11\n"
      "  In a row: 4 nights now (since 2026-12-08), at most 6 nights (2026-11-29 to 2026-12-04)\n"
      "  Longest gap: 3 nights (2026-12-05 to 2026-12-07)\n"
      "  Recorded: 10 of 13 nights (76.9%)\n"
      "\n"
      "Each week beside the week before and a year before, calls a day\n"
      "  week           calls    a day   week before   change  year before   change\n"
      "  2026-W49       2,350    335.7             -        -            -        -\n"
      "  2026-W50*      1,900    380.0         335.7   +13.2%            -        -\n"
      "  * not every day of it recorded yet (still running, or before the history)\n");
}

TEST(Figures, NoActivityYetIsSaidOnce) {
  FigureRequest request;
  request.node = 9;  // no entry at all
  EXPECT_EQ(Text(request, kDefaultSections),
            "\nNo activity yet for node 9: a night's activity is what it adds to the night "
            "before.\n\nNights recorded, node 9, the range\n  no entry\n");
  request.node = 0;  // its first night only
  request.range = {INT64_MIN, Serial(2026, 11, 29)};
  EXPECT_EQ(Text(request, kDefaultSections),
            "\nNo activity yet for node 0: a night's activity is what it adds to the night "
            "before.\n\nNights recorded, node 0, 2026-11-29 to 2026-11-29\n"
            "  No reset: counting for 0 days up to 2026-11-29\n"
            "  In a row: 1 night now (since 2026-11-29), at most 1 night (2026-11-29 to "
            "2026-11-29)\n  No gap\n  Recorded: 1 of 1 night (100.0%)\n");
}

}  // namespace
}  // namespace quorvelt
