// One computation of what a sysop asks of the history for one node and a
// range: records, milestones, the busiest days, the days of the week, runs
// and gaps, the recent periods beside earlier ones, and the nodes side by
// side. The summary, the page and the activity bulletin all draw from it,
// so they tell the same figures. Fed every node's days in date order;
// memory grows with the nodes, not the history.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "report/continuity.h"
#include "report/milestones.h"
#include "report/node_table.h"
#include "report/records.h"
#include "report/rollup.h"
#include "report/top_days.h"
#include "report/trends.h"
#include "report/weekdays.h"

namespace quorvelt {

struct FigureRequest {
  int node = 0;
  DayRange range;
  int top = 5;  // busiest days per counter
  Period trend_period = Period::kMonth;
  size_t trend_rows = 13;   // the latest periods kept beside earlier ones
  bool nodes_only = false;  // the nodes side by side and their range, no more
  // The nodes side by side come from a NodeTally beside the figures
  // (TakeNodes), not from the days they are fed: a caller that feeds them
  // the node's days alone.
  bool nodes_apart = false;
  // Every week and month of the node from the history's start to the range's
  // end, as each closes, for a caller that shows them too: the records and
  // trends roll them up anyway, so they are made once.
  Rollup::Sink whole_weeks, whole_months;
};

class Figures {
 public:
  explicit Figures(const FigureRequest& request);
  void Add(const NodeDay& day);
  // A night's days, as the reducer hands them on.
  void AddNight(std::span<const NodeDay> days);
  void Finish();

  const FigureRequest& Request() const { return request_; }
  const Records& AllTime() const { return records_; }
  const Milestones& Crossed() const { return milestones_; }
  const TopDays& Top() const { return top_; }
  const Weekdays& Week() const { return weekdays_; }
  ContinuityFigures Steadiness() const { return continuity_.Figures(); }
  // The latest periods of the range, oldest first.
  const std::deque<TrendRow>& Trend() const { return trend_rows_; }
  const NodeTable& Nodes() const { return nodes_; }
  void TakeNodes(NodeTable nodes) { nodes_ = std::move(nodes); }

 private:
  void Whole(const PeriodSummary& p, Period period, const Rollup::Sink& also);

  FigureRequest request_;
  Rollup weeks_, months_;  // the node's, from the history's start to the range's end
  Records records_;
  Milestones milestones_;
  TopDays top_;
  Weekdays weekdays_;
  Continuity continuity_;
  std::deque<TrendRow> trend_rows_;
  Trends trends_;
  NodeTable nodes_;
};

}  // namespace quorvelt
