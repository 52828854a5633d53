#include "report/formats.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace quorvelt {

namespace {

// The export writes millions of these: no formatting machinery per number.
void AppendNumber(std::string& out, int64_t n) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, n);
  out.append(text, result.ptr);
}

void AppendAverage(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  out += text;
}

const char* const kCounterNames[4] = {"calls", "messages", "downloads", "uploads"};

int64_t CounterOf(const Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

}  // namespace

void AppendExportCsv(std::string& out, const NodeDay& day) {
  AppendIsoDate(out, day.day);
  out += ',';
  AppendNumber(out, day.node);
  for (int i = 0; i < 4; ++i) {
    out += ',';
    AppendNumber(out, CounterOf(day.totals, i));
  }
  for (int i = 0; i < 4; ++i) {
    out += ',';
    if (!day.first) AppendNumber(out, CounterOf(day.activity, i));
  }
  out += ',';
  if (!day.first) AppendNumber(out, day.span_days);
  out += day.reset ? ",1\r\n" : ",0\r\n";
}

void AppendExportJson(std::string& out, const NodeDay& day, bool first) {
  out += first ? "\n  {" : ",\n  {";
  out += "\"date\": \"";
  AppendIsoDate(out, day.day);
  out += "\", \"node\": ";
  AppendNumber(out, day.node);
  for (int i = 0; i < 4; ++i) {
    out += ", \"";
    out += kCounterNames[i];
    out += "\": ";
    AppendNumber(out, CounterOf(day.totals, i));
  }
  for (int i = 0; i < 4; ++i) {
    out += ", \"";
    out += kCounterNames[i];
    out += "_day\": ";
    if (day.first) {
      out += "null";
    } else {
      AppendNumber(out, CounterOf(day.activity, i));
    }
  }
  out += ", \"span_days\": ";
  if (day.first) {
    out += "null";
  } else {
    AppendNumber(out, day.span_days);
  }
  out += day.reset ? ", \"reset\": true}" : ", \"reset\": false}";
}

SummaryWriter::SummaryWriter(std::string& out, Period period, bool all_nodes, TextFormat format)
    : out_(out), period_(period), all_nodes_(all_nodes), format_(format) {
  if (format == TextFormat::kCsv) {
    out +=
        "period,node,calls,messages,downloads,uploads,days,calls_per_day,messages_per_day,"
        "downloads_per_day,uploads_per_day,busiest_day,busiest_calls,busiest_span_days,resets,"
        "gaps\r\n";
  } else if (format == TextFormat::kJson) {
    out += "{\"periods\": [";
  } else {
    char line[256];
    std::snprintf(line, sizeof line, "%-10s %s%9s %9s %9s %9s %5s %8s  %-10s %8s %4s %6s %4s\n",
                  "period", all_nodes ? " node " : "", "calls", "messages", "downloads", "uploads",
                  "days", "calls/d", "busiest", "calls", "span", "resets", "gaps");
    out += line;
  }
}

void SummaryWriter::Add(const PeriodSummary& p) {
  std::string& out = out_;
  const std::string name = PeriodName(p.start, period_);
  const bool busy = p.busiest.Known();
  const std::string busiest = busy ? IsoDate(p.busiest.day) : "";
  if (format_ == TextFormat::kCsv) {
    out += name + ",";
    AppendNumber(out, p.node);
    for (int i = 0; i < 4; ++i) {
      out += ',';
      AppendNumber(out, CounterOf(p.activity, i));
    }
    out += ',';
    AppendNumber(out, p.days);
    for (int i = 0; i < 4; ++i) {
      out += ',';
      AppendAverage(out, DailyAverage(CounterOf(p.activity, i), p.days));
    }
    out += "," + busiest + ",";
    if (busy) AppendNumber(out, p.busiest.calls);
    out += ',';
    if (busy) AppendNumber(out, p.busiest.span_days);
    out += ',';
    AppendNumber(out, p.resets);
    out += ',';
    AppendNumber(out, p.gaps);
    out += "\r\n";
  } else if (format_ == TextFormat::kJson) {
    out += first_ ? "\n  {" : ",\n  {";
    out += "\"period\": \"" + name + "\", \"node\": ";
    AppendNumber(out, p.node);
    for (int i = 0; i < 4; ++i) {
      out += std::string(", \"") + kCounterNames[i] + "\": ";
      AppendNumber(out, CounterOf(p.activity, i));
    }
    out += ", \"days\": ";
    AppendNumber(out, p.days);
    for (int i = 0; i < 4; ++i) {
      out += std::string(", \"") + kCounterNames[i] + "_per_day\": ";
      AppendAverage(out, DailyAverage(CounterOf(p.activity, i), p.days));
    }
    out += ", \"busiest_day\": " + (busy ? "\"" + busiest + "\"" : std::string("null"));
    out += ", \"busiest_calls\": ";
    if (busy) {
      AppendNumber(out, p.busiest.calls);
    } else {
      out += "null";
    }
    out += ", \"busiest_span_days\": ";
    if (busy) {
      AppendNumber(out, p.busiest.span_days);
    } else {
      out += "null";
    }
    out += ", \"resets\": ";
    AppendNumber(out, p.resets);
    out += ", \"gaps\": ";
    AppendNumber(out, p.gaps);
    out += '}';
  } else {
    char node[16] = "", line[256];
    if (all_nodes_) std::snprintf(node, sizeof node, "%5d ", p.node);
    std::snprintf(line, sizeof line,
                  "%-10s %s%9" PRId64 " %9" PRId64 " %9" PRId64 " %9" PRId64 " %5" PRId64
                  " %8.1f  %-10s %8s %4s %6" PRId64 " %4" PRId64 "\n",
                  name.c_str(), node, p.activity.calls, p.activity.messages, p.activity.downloads,
                  p.activity.uploads, p.days, DailyAverage(p.activity.calls, p.days),
                  busiest.c_str(), busy ? std::to_string(p.busiest.calls).c_str() : "",
                  busy ? std::to_string(p.busiest.span_days).c_str() : "", p.resets, p.gaps);
    out += line;
  }
  first_ = false;
}

void SummaryWriter::Finish(const SeriesSkips& skips, const std::string& more_json) {
  std::string& out = out_;
  if (format_ == TextFormat::kJson) {
    out += "\n], \"skipped\": {\"replaced\": ";
    AppendNumber(out, skips.replaced);
    out += ", \"out_of_order\": ";
    AppendNumber(out, skips.out_of_order);
    out += ", \"bad_day\": ";
    AppendNumber(out, skips.bad_day);
    out += ", \"short_record\": ";
    AppendNumber(out, skips.short_record);
    out += '}';
    if (!more_json.empty()) out += ", " + more_json;
    out += "}\n";
  } else if (format_ == TextFormat::kTable && skips.Total() > 0) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "skipped: %" PRId64 " replaced by a later run the same day, %" PRId64
                  " out of order, %" PRId64 " with a bad day, %" PRId64 " short\n",
                  skips.replaced, skips.out_of_order, skips.bad_day, skips.short_record);
    out += line;
  }
}

}  // namespace quorvelt
