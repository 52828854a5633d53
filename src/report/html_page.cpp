#include "report/html_page.h"

#include <cinttypes>
#include <cstdio>

#include "console/cp437.h"

namespace quorvelt {

namespace {

// A code page 437 text as HTML text.
std::string Escaped(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendHtmlCharacter(out, static_cast<uint8_t>(c));
  return out;
}

void AppendCell(std::string& out, int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "<td>%" PRId64 "</td>", n);
  out += text;
}

}  // namespace

std::string HtmlPage(std::string_view title, const std::vector<HtmlTable>& tables,
                     const std::string& chart_svg) {
  const std::string name = Escaped(title.empty() ? "Board Activity" : title);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
      "</title>\n<style>\n"
      "body{font-family:sans-serif;margin:2em;color:#222}\n"
      "table{border-collapse:collapse;margin:1em 0}\n"
      "th,td{border:1px solid #bbb;padding:.25em .6em;text-align:right}\n"
      "th{background:#e8f4f8}\ntd:first-child{text-align:left}\n"
      "#chart{margin:0}\n#chart svg{width:100%;max-width:960px;height:auto}\n"
      "</style>\n</head>\n<body>\n<h1>" +
      name + "</h1>\n";
  // The chart, inline: its XML prolog is no part of an HTML page.
  size_t svg = chart_svg.find("<svg");
  out += "<figure id=\"chart\">\n";
  out += svg == std::string::npos ? std::string() : chart_svg.substr(svg);
  out += "\n</figure>\n";
  for (const HtmlTable& table : tables) {
    out += "<h2>" + Escaped(table.heading) +
           "</h2>\n<table>\n<tr><th>Period</th><th>Calls</th>"
           "<th>Messages</th><th>Downloads</th><th>Uploads</th><th>Days</th>"
           "<th>Calls a day</th><th>Busiest day</th><th>Resets</th><th>Gaps</th></tr>\n";
    for (const PeriodSummary& p : table.periods) {
      out += "<tr><td>" + PeriodName(p.start, table.period) + "</td>";
      AppendCell(out, p.activity.calls);
      AppendCell(out, p.activity.messages);
      AppendCell(out, p.activity.downloads);
      AppendCell(out, p.activity.uploads);
      AppendCell(out, p.days);
      char average[32];
      std::snprintf(average, sizeof average, "<td>%.1f</td>",
                    DailyAverage(p.activity.calls, p.days));
      out += average;
      out += "<td>" + (p.busiest.Known() ? BusiestText(p.busiest, true) : std::string()) + "</td>";
      AppendCell(out, p.resets);
      AppendCell(out, p.gaps);
      out += "</tr>\n";
    }
    out += "</table>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace quorvelt
