#include "report/figures.h"

namespace quorvelt {

Figures::Figures(const FigureRequest& request)
    : request_(request),
      records_(request.node),
      milestones_(request.node, request.range),
      top_(request.node, request.range, request.top),
      weekdays_(request.node, request.range),
      continuity_(request.node, request.range),
      trends_(request.node, request.trend_period, request.range,
              [this](const TrendRow& row) {
                trend_rows_.push_back(row);
                if (trend_rows_.size() > request_.trend_rows) trend_rows_.pop_front();
              }),
      nodes_(request.range) {}

void Figures::Add(const NodeDay& day) { AddNight(std::span<const NodeDay>(&day, 1)); }

void Figures::AddNight(std::span<const NodeDay> days) {
  nodes_.AddNight(days);
  const NodeDay* found = NodeDayOf(days, request_.node);
  if (found == nullptr) return;
  const NodeDay& day = *found;
  continuity_.Add(day);  // the range the nodes' table tells
  if (request_.nodes_only) return;
  // The records are the history's up to the range's end.
  if (day.day.number <= request_.range.to) records_.Add(day);
  milestones_.Add(day);
  top_.Add(day);
  weekdays_.Add(day);
  trends_.Add(day);
}

void Figures::Finish() {
  records_.Finish();
  trends_.Finish();
}

}  // namespace quorvelt
