/*
 * Feeds one node's days to a set of collectors, two of which, the weekly and monthly rollups, feed
 * others in turn. AddNight picks the node's day out of a night and passes it on; when a week or
 * month closes, Whole hands it to the records, to the trends if it is their period, and to the
 * caller's sink if there is one. Finish closes the periods still open.
 */
#include "report/figures.h"

namespace quorvelt {

namespace {

// Weeks and months are rolled up here anyway, so trends over those periods get them through Whole.
bool TrendsOfWhole(Period period) { return period == Period::kWeek || period == Period::kMonth; }

}  // namespace

Figures::Figures(const FigureRequest& request)
    : request_(request),
      weeks_(Period::kWeek, request.node, false, kBeforeEveryDay, request.range.to,
             [this](const PeriodSummary& p) { Whole(p, Period::kWeek, request_.whole_weeks); }),
      months_(Period::kMonth, request.node, false, kBeforeEveryDay, request.range.to,
              [this](const PeriodSummary& p) { Whole(p, Period::kMonth, request_.whole_months); }),
      records_(request.node, true),
      milestones_(request.node, request.range),
      top_(request.node, request.range, request.top),
      weekdays_(request.node, request.range),
      continuity_(request.node, request.range),
      trends_(
          request.node, request.trend_period, request.range,
          [this](const TrendRow& row) {
            trend_rows_.push_back(row);
            // With `trend_rows` at 13, the 14th row pushes out the oldest.
            if (trend_rows_.size() > request_.trend_rows) trend_rows_.pop_front();
          },
          TrendsOfWhole(request.trend_period)),
      nodes_(request.range) {}

void Figures::Whole(const PeriodSummary& p, Period period, const Rollup::Sink& also) {
  records_.AddPeriod(p, period);
  if (period == request_.trend_period) trends_.AddWhole(p);
  if (also) also(p);
}

void Figures::Add(const NodeDay& day) { AddNight(std::span<const NodeDay>(&day, 1)); }

void Figures::AddNight(std::span<const NodeDay> days) {
  // This comes before the node is looked up, so a night without the requested node still reaches
  // the table.
  if (!request_.nodes_apart) nodes_.AddNight(days);
  const NodeDay* found = NodeDayOf(days, request_.node);
  if (found == nullptr) return;
  const NodeDay& day = *found;
  continuity_.Add(day);  // the range the nodes' table tells
  if (request_.nodes_only) return;
  // The records are the history's up to the range's end.
  if (day.day.number <= request_.range.to) records_.Add(day);
  // Before the trends' own days, so a period closes there first.
  weeks_.Add(day);
  months_.Add(day);
  milestones_.Add(day);
  top_.Add(day);
  weekdays_.Add(day);
  trends_.Add(day);
}

void Figures::Finish() {
  // The rollups go first: their last open week and month pass through Whole into the records and
  // trends, which must not be finished yet.
  weeks_.Finish();
  months_.Finish();
  records_.Finish();
  trends_.Finish();
}

}  // namespace quorvelt
