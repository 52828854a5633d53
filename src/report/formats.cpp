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

// `text` right-aligned in `width` columns (wider text as it is), as printf's %Ns.
void AppendRight(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}
void AppendLeft(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}
void AppendRight(std::string& out, int64_t n, size_t width) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, n);
  AppendRight(out, std::string_view(text, static_cast<size_t>(result.ptr - text)), width);
}

const char* const kCounterNames[4] = {"calls", "messages", "downloads", "uploads"};

int64_t CounterOf(const Counters& c, int i) {
  return i == 0 ? c.calls : i == 1 ? c.messages : i == 2 ? c.downloads : c.uploads;
}

}  // namespace

// The nearest tenth by integers. Only an exact tie between two tenths depends on
// how the quotient rounds as a double (printf rounds that double's exact
// value), so a tie, a negative total and a huge one go through printf.
void AppendAverage(std::string& out, int64_t total, int64_t days) {
  if (days <= 0) {
    out += "0.0";
    return;
  }
  // Below 2^48 the double's error stays well inside a tenth's rounding.
  constexpr int64_t kLimit = int64_t{1} << 48;
  if (total >= 0 && total <= kLimit && days <= kLimit && (total * 20) % (2 * days) != days) {
    const int64_t tenths = (total * 20 + days) / (2 * days);
    AppendNumber(out, tenths / 10);
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
    return;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", DailyAverage(total, days));
  out += text;
}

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
      AppendAverage(out, CounterOf(p.activity, i), p.days);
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
      AppendAverage(out, CounterOf(p.activity, i), p.days);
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
    // As "%-10s %5d %9d %9d %9d %9d %5d %8.1f  %-10s %8s %4s %6d %4d": the
    // rows of a long summary are many.
    AppendLeft(out, name, 10);
    out += ' ';
    if (all_nodes_) {
      AppendRight(out, p.node, 5);
      out += ' ';
    }
    for (int i = 0; i < 4; ++i) {
      AppendRight(out, CounterOf(p.activity, i), 9);
      out += ' ';
    }
    AppendRight(out, p.days, 5);
    out += ' ';
    std::string average;
    AppendAverage(average, p.activity.calls, p.days);
    AppendRight(out, average, 8);
    out += "  ";
    AppendLeft(out, busiest, 10);
    out += ' ';
    if (busy) {
      AppendRight(out, p.busiest.calls, 8);
      out += ' ';
      AppendRight(out, p.busiest.span_days, 4);
    } else {
      out.append(8 + 1 + 4, ' ');
    }
    out += ' ';
    AppendRight(out, p.resets, 6);
    out += ' ';
    AppendRight(out, p.gaps, 4);
    out += '\n';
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
