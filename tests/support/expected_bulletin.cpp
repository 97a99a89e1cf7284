#include "support/expected_bulletin.h"

namespace tally::test {

std::string H(int n) {
  return std::string(n, '\xC4');
}

std::string Blanks(int n) {
  return std::string(n, ' ');
}

std::string Fit(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string ExpectedBulletin(const BoardColors& b, std::string_view centredTitle,
                             std::string_view centredDate, TimeMode timeMode,
                             const std::vector<BulletinRow>& rows, const BulletinTotals& totals,
                             std::string_view centredNoCallers) {
  const std::string& f = b.frame;
  const std::string& w = b.white;
  const std::string& y = b.yellow;
  const std::string& c = b.cyan;
  const std::string title(centredTitle);
  const std::string date(centredDate);
  std::vector<std::string> lines = {
      "@CLS@",
      f + "\xDA" + H(77) + "\xBF" + w,
      f + kBar + b.title + title + f + kBar + w,
      f + kBar + b.red + date + f + kBar + w,
      f + "\xC3" + H(77) + "\xB4" + w,
      f + kBar + b.name + "Name                  " + b.from + "From                  " +
          b.timeOrBaud + (timeMode == TimeMode::TimeOfCall ? "Time  " : "Baud  ") + b.calls +
          "Calls " + b.minutes + "Time " + b.messages + "Msg " + b.uploads + "Ups " + b.downloads +
          "Dns " + b.stat + "Stat" + f + kBar + w,
  };
  if (rows.empty()) {
    lines.push_back(f + "\xC3" + H(77) + "\xB4" + w);
    lines.push_back(f + kBar + b.red + std::string(centredNoCallers) + f + kBar + w);
  } else {
    lines.push_back(f + "\xC3" + H(21) + "\xC2" + H(21) + "\xC2" + H(5) + "\xC2" + H(5) + "\xC2" +
                    H(4) + "\xC2" + H(3) + "\xC2" + H(3) + "\xC2" + H(3) + "\xC2" + H(4) + "\xB4" +
                    w);
    for (const BulletinRow& r : rows) {
      lines.push_back(f + kBar + b.name + r.name + f + kBar + b.from + r.from + f + kBar +
                      b.timeOrBaud + r.timeOrBaud + f + kBar + b.calls + r.calls + f + kBar +
                      b.minutes + r.minutes + f + kBar + b.messages + r.messages + f + kBar +
                      b.uploads + r.uploads + f + kBar + b.downloads + r.downloads + f + kBar +
                      b.stat + r.stat + f + kBar);
    }
    lines.push_back(f + "\xC0" + H(21) + "\xC1" + H(21) + "\xC1" + H(5) + "\xC1" + H(5) + "\xC1" +
                    H(4) + "\xC1" + H(3) + "\xC1" + H(3) + "\xC1" + H(3) + "\xC1" + H(4) + "\xD9" +
                    w);
    lines.push_back(f + "\xDA" + H(77) + "\xBF" + w);
    lines.push_back(f + kBar + w + " System Time: " + y + totals.hours + " " + c + "hour(s)" + w +
                    ", and " + y + totals.rest + " " + c + "minute(s)" + "   " + w + "Calls: " + y +
                    totals.calls + "      " + w + "NewUsers: " + y + totals.newUsers + " " + f +
                    kBar);
    lines.push_back(f + kBar + w + "     UpLoads: " + y + totals.uploads + "   " + w +
                    "DownLoads: " + y + totals.downloads + "      " + w + "Messages: " + y +
                    totals.messages + "  " + w + "Drop Carrier: " + y + totals.drops + " " + f +
                    kBar);
  }
  lines.push_back(f + "\xC0" + H(77) + "\xD9" + w);
  lines.push_back(b.pause);
  return Joined(lines);
}

std::string ExpectedTopBulletin(const BoardColors& b, std::string_view centredTitle,
                                std::string_view centredHeading, const std::vector<TopRow>& rows,
                                const TopTotals& totals, std::string_view centredNone) {
  const std::string& f = b.frame;
  const std::string& w = b.white;
  const std::string& y = b.yellow;
  // Rank 4, name 21, from 21, calls 5, minutes 6, messages 5, uploads 4, downloads 4.
  const auto rule = [](char left, char join, char right) {
    return std::string(1, left) + H(4) + join + H(21) + join + H(21) + join + H(5) + join + H(6) +
           join + H(5) + join + H(4) + join + H(4) + right;
  };
  std::vector<std::string> lines = {
      "@CLS@",
      f + "\xDA" + H(77) + "\xBF" + w,
      f + kBar + b.title + std::string(centredTitle) + f + kBar + w,
      f + kBar + b.red + std::string(centredHeading) + f + kBar + w,
      f + "\xC3" + H(77) + "\xB4" + w,
      f + kBar + b.stat + "Rank " + b.name + "Name                  " + b.from +
          "From                  " + b.calls + "Calls " + b.minutes + "Time   " + b.messages +
          "Msg   " + b.uploads + "Ups  " + b.downloads + "Dns " + f + kBar + w,
  };
  if (rows.empty()) {
    lines.push_back(f + "\xC3" + H(77) + "\xB4" + w);
    lines.push_back(f + kBar + b.red + std::string(centredNone) + f + kBar + w);
    lines.push_back(f + "\xC0" + H(77) + "\xD9" + w);
  } else {
    lines.push_back(f + rule('\xC3', '\xC2', '\xB4') + w);
    for (const TopRow& r : rows) {
      lines.push_back(f + kBar + b.stat + r.rank + f + kBar + b.name + r.name + f + kBar + b.from +
                      r.from + f + kBar + b.calls + r.calls + f + kBar + b.minutes + r.minutes + f +
                      kBar + b.messages + r.messages + f + kBar + b.uploads + r.uploads + f + kBar +
                      b.downloads + r.downloads + f + kBar);
    }
    lines.push_back(f + rule('\xC3', '\xC5', '\xB4') + w);
    lines.push_back(f + kBar + w + Blanks(4) + f + kBar + w + totals.callers + f + kBar + w +
                    totals.days + f + kBar + y + totals.calls + f + kBar + y + totals.minutes + f +
                    kBar + y + totals.messages + f + kBar + y + totals.uploads + f + kBar + y +
                    totals.downloads + f + kBar);
    lines.push_back(f + rule('\xC0', '\xC1', '\xD9') + w);
  }
  lines.push_back(b.pause);
  return Joined(lines);
}

std::string ChartBar(int full, bool half) {
  std::string bar(static_cast<std::size_t>(full), '\xDB');
  if (half) bar += '\xDD';
  return Fit(bar, 54);
}

std::string ExpectedChartBulletin(const BoardColors& b, std::string_view centredTitle,
                                  std::string_view centredDaysHeading,
                                  const std::vector<ChartRow>& days,
                                  std::string_view centredWeekdaysHeading,
                                  const std::vector<ChartRow>& weekdays,
                                  const ChartTotals& totals) {
  const std::string& f = b.frame;
  const std::string& w = b.white;
  const std::string& y = b.yellow;
  // Label 14, bar 54, count 7.
  const auto rule = [](char left, char join, char right) {
    return std::string(1, left) + H(14) + join + H(54) + join + H(7) + right;
  };
  const std::string boxTop = f + "\xDA" + H(77) + "\xBF" + w;
  const std::string boxBottom = f + "\xC0" + H(77) + "\xD9" + w;
  const auto rows = [&](std::vector<std::string>& lines, const std::vector<ChartRow>& chart) {
    lines.push_back(f + rule('\xC3', '\xC2', '\xB4') + w);
    for (const ChartRow& r : chart) {
      lines.push_back(f + kBar + b.timeOrBaud + r.label + f + kBar + b.calls + r.bar + f + kBar +
                      b.calls + r.count + f + kBar);
    }
    lines.push_back(f + rule('\xC0', '\xC1', '\xD9') + w);
  };
  std::vector<std::string> lines = {
      "@CLS@",
      boxTop,
      f + kBar + b.title + std::string(centredTitle) + f + kBar + w,
      f + kBar + b.red + std::string(centredDaysHeading) + f + kBar + w,
  };
  if (days.empty()) {
    lines.push_back(f + "\xC3" + H(77) + "\xB4" + w);
    lines.push_back(f + kBar + b.red + kCentredNoCalls + f + kBar + w);
    lines.push_back(boxBottom);
  } else {
    rows(lines, days);
    lines.push_back(boxTop);
    lines.push_back(f + kBar + b.red + std::string(centredWeekdaysHeading) + f + kBar + w);
    rows(lines, weekdays);
    lines.push_back(boxTop);
    lines.push_back(f + kBar + Blanks(totals.left) + w + "Callers: " + y + totals.callers + w +
                    "   Calls: " + y + totals.calls + w + "   Minutes: " + y + totals.minutes + w +
                    "   Days: " + y + totals.days + Blanks(totals.right) + f + kBar + w);
    lines.push_back(boxBottom);
  }
  lines.push_back(b.pause);
  return Joined(lines);
}

}  // namespace tally::test
