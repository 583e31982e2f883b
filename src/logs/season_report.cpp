/*
 * Turns a folder of game logs into a season report folder in one of three forms: an HTML site (an
 * index, a page per team, a page per game), one JSON document, or three CSV files.
 * WriteSeasonReport checks that the target may be replaced and builds everything in a staging
 * folder beside it. Only at the end does it swap the staging folder in for the target; on a
 * failure it removes the staging folder and leaves the old report in place. For HTML, game pages
 * are written during BuildSeason through its onFirstRead and onGame callbacks via GamePages, while
 * the index and team pages are built from the finished Season afterwards. Texts from the logs stay
 * in their code page until Html::T, JsonText or the CSV writer converts them to UTF-8, and a
 * marker file in every report lets the next run recognise the folder as replaceable.
 */
#include "logs/season_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "common/datetime.h"
#include "common/files.h"
#include "common/html_text.h"
#include "common/native_path.h"
#include "common/paths.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Marks a folder as a report of ours, so writing the next one may replace it.
constexpr char kMarkerName[] = ".rinkwarden-season";

// Writes one whole file of the report; every caller passes the staging folder, never the target,
// so nothing reaches the target before ReplaceFolder.
Status WriteText(const std::string& folder, const std::string& name, const std::string& text) {
  return WriteFileIntoStaging(JoinSystemPath(folder, name),
                              ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Control bytes have no place in a page (and fail validation): shown as a blank.
std::string Escape(std::string_view utf8) {
  return HtmlEscape(utf8, {.apostrophe = true, .controlsAsBlanks = true});
}

// Formats a game end as "YYYY-MM-DD HH:MM" from the local time FromOleDate gives, dropping
// seconds; 40 bytes leave room beyond the 16 characters for out-of-range fields.
std::string DateText(double oleDate) {
  const LocalDateTime t = FromOleDate(oleDate);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return buf;
}

// Gives "?" while the score is unknown, else home-away plus the end's short name after a blank,
// e.g. "3-2 SO", where the 3 already includes the shootout winner's credited goal.
std::string Score(const SeasonGame& g) {
  if (!g.scoreKnown) return "?";
  std::string s = std::to_string(g.homeGoals) + "-" + std::to_string(g.awayGoals);
  if (g.end != GameEnd::Regulation) s += std::string(" ") + GameEndName(g.end);
  return s;
}

// Three decimals, as save percentages are shown: 0.91666 prints "0.917".
std::string Pct(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Escapes texts for pages and wraps bodies in one fixed page skeleton. It keeps a reference to the
// encoding, so the TextEncoding must outlive the Html object and anything holding one, such as
// GamePages.
class Html {
 public:
  explicit Html(const TextEncoding& enc) : enc_(enc) {}
  // A text of a log (code page), escaped.
  std::string T(std::string_view text) const { return Escape(enc_.ToUtf8(text)); }
  // A text of ours (ASCII or UTF-8), escaped.
  static std::string O(std::string_view text) { return Escape(text); }

  static std::string Page(const std::string& title, const std::string& body) {
    return PageStart(title) + body + kPageEnd;
  }
  // The title must arrive already escaped. GamePageStart uses PageStart alone and GamePageEnd
  // appends kPageEnd later, so a game page is closed only when its evidence is written.
  static std::string PageStart(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
  }
  static constexpr const char* kPageEnd = "</body>\n</html>\n";

 private:
  // The evidence classes here (.verified, .disputed, .onelog, .damaged) must match what
  // EvidenceClass makes of EvidenceName; a renamed evidence would lose its colour.
  static constexpr const char* kStyle =
      "body{font-family:sans-serif;margin:0 auto;max-width:60em;padding:0.5em;color:#111}\n"
      "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.2em}\n"
      ".scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}\n"
      "table{border-collapse:collapse;margin:0.3em 0;font-size:0.9em}\n"
      "th,td{border:1px solid #bbb;padding:0.2em 0.45em;text-align:right;white-space:nowrap}\n"
      "th{background:#eee}td.l,th.l{text-align:left}\n"
      ".verified{color:#060}.disputed{color:#b00;font-weight:bold}.onelog,.damaged{color:#850}\n"
      "svg{max-width:100%;height:auto}nav a{margin-right:1em}\n"
      "@media print{nav{display:none}.scroll{overflow:visible}a{color:inherit;text-decoration:none}}\n";
  const TextEncoding& enc_;
};

// The evidence's name as a CSS class: the name without its blanks ("one log" -> "onelog").
std::string EvidenceClass(GameEvidence e) {
  std::string c = EvidenceName(e);
  std::erase(c, ' ');
  return c;
}

// Wraps a table in a horizontally scrolling div so wide tables stay usable on narrow screens; head
// and rows must already be escaped HTML.
std::string Table(const std::string& head, const std::string& rows) {
  return "<div class=\"scroll\"><table>\n<thead>" + head + "</thead>\n<tbody>\n" + rows +
         "</tbody></table></div>\n";
}

// Ranks are positions in s.standings, which arrives already in standings order, so teams level on
// every tiebreak still get distinct ranks.
std::string StandingsHtml(const Season& s, const Html& h) {
  std::string rows;
  int rank = 0;
  for (const Standing& st : s.standings) {
    // The team links to its own page by TeamPageName; Diff gets a "+" only when positive, so zero
    // prints "0" and negatives carry their own "-".
    rows += "<tr><td>" + std::to_string(++rank) + "</td><td class=\"l\"><a href=\"" +
            Html::O(TeamPageName(st.team)) + "\">" + h.T(st.team) + "</a></td><td>" + std::to_string(st.gp) +
            "</td><td>" + std::to_string(st.w) + "</td><td>" + std::to_string(st.l) + "</td><td>" +
            std::to_string(st.otl) + "</td><td>" + std::to_string(st.pts) + "</td><td>" +
            std::to_string(st.gf) + "</td><td>" + std::to_string(st.ga) + "</td><td>" +
            (st.Diff() > 0 ? "+" : "") + std::to_string(st.Diff()) + "</td></tr>\n";
  }
  return Table(
      "<tr><th>#</th><th class=\"l\">Team</th><th>GP</th><th>W</th><th>L</th><th>OTL</th><th>PTS</th>"
      "<th>GF</th><th>GA</th><th>DIFF</th></tr>",
      rows);
}

std::string GameRow(const SeasonGame& g, const Html& h) {
  std::string ev = std::string(EvidenceName(g.evidence));
  // Games that are not verified say whether they were counted; a verified game shows its evidence
  // name alone.
  if (!g.counted && g.evidence != GameEvidence::Verified) ev += ", not counted";
  if (g.counted && g.evidence != GameEvidence::Verified) ev += ", counted";
  return "<tr><td class=\"l\">" + DateText(g.gameEndAt) + "</td><td class=\"l\">" + h.T(g.home) +
         "</td><td><a href=\"" + Html::O(g.page) + "\">" + Score(g) + "</a></td><td class=\"l\">" +
         h.T(g.away) + "</td><td class=\"l " + EvidenceClass(g.evidence) + "\">" + ev + "</td></tr>\n";
}

// Rows follow the order of the given pointers, which the caller chooses: newest first on the
// index, season order on team pages.
std::string GamesHtml(const std::vector<const SeasonGame*>& games, const Html& h) {
  std::string rows;
  for (const SeasonGame* g : games) rows += GameRow(*g, h);
  return Table(
      "<tr><th class=\"l\">Date</th><th class=\"l\">Home</th><th>Score</th><th class=\"l\">Away</th>"
      "<th class=\"l\">Evidence</th></tr>",
      rows);
}

// One table per category in kLeaderCategories order, each with at most ten players in the order
// Leaders returns them.
std::string LeadersHtml(const Season& s, const Html& h) {
  std::string out;
  for (const LeaderCategory c : kLeaderCategories) {
    const auto list = Leaders(s, c, 10);
    std::string rows;
    for (const PlayerTotals* p : list) {
      std::string value;
      switch (c) {
        case LeaderCategory::Goals:
          value = std::to_string(p->goals);
          break;
        case LeaderCategory::Assists:
          value = std::to_string(p->assists);
          break;
        case LeaderCategory::Points:
          value = std::to_string(p->Points());
          break;
        case LeaderCategory::PlusMinus:
          // Plus-minus gets a "+" when positive, as the standings' difference does.
          value = (p->plusMinus > 0 ? "+" : "") + std::to_string(p->plusMinus);
          break;
        case LeaderCategory::Pim:
          value = std::to_string(p->pim);
          break;
        case LeaderCategory::Shots:
          value = std::to_string(p->shots);
          break;
        case LeaderCategory::SavePct:
          value = Pct(p->SavePct());
          break;
      }
      rows += "<tr><td class=\"l\">" + h.T(p->name) + "</td><td class=\"l\"><a href=\"" +
              Html::O(TeamPageName(p->team)) + "\">" + h.T(p->team) + "</a></td><td>" +
              std::to_string(p->gp) + "</td><td>" + value + "</td></tr>\n";
    }
    out += "<h3>" + std::string(LeaderCategoryName(c)) + "</h3>\n" +
           Table("<tr><th class=\"l\">Player</th><th class=\"l\">Team</th><th>GP</th><th>" +
                     Html::O(LeaderCategoryName(c)) + "</th></tr>",
                 rows);
  }
  return out;
}

// Player lines of one game in a table with a fixed set of eleven columns; goalie rows leave blank
// the cells that do not apply to them.
std::string PlayerLinesHtml(const std::vector<PlayerLine>& lines, const Html& h) {
  std::string rows;
  auto cells = [&rows](std::initializer_list<int> values) {
    for (const int v : values) {
      rows += "<td>";
      rows += std::to_string(v);
      rows += "</td>";
    }
  };
  for (const PlayerLine& l : lines) {
    char time[32];
    // Time on ice as minutes and two-digit seconds: 1234 seconds prints "20:34".
    std::snprintf(time, sizeof time, "%d:%02d", l.seconds / 60, l.seconds % 60);
    rows += "<tr><td class=\"l\">";
    rows += h.T(l.name);
    rows += "</td><td class=\"l\">";
    rows += h.T(l.team);
    rows += "</td><td class=\"l\">";
    rows += l.goalie ? "G" : "";
    rows += "</td><td>";
    rows += time;
    rows += "</td>";
    // A goalie row keeps the eleven-column layout: blanks under G, P and +/-, shots against and
    // goals against together in the Shots cell, and a blank under Hits.
    if (l.goalie) {
      rows += "<td></td>";
      cells({l.assists});
      rows += "<td></td>";
      cells({l.pim});
      rows += "<td></td><td>" + std::to_string(l.shotsAgainst) + " SA, " + std::to_string(l.goalsAgainst) +
              " GA</td><td></td></tr>\n";
    } else {
      cells({l.goals, l.assists, l.goals + l.assists, l.pim, l.plusMinus, l.shots, l.hits});
      rows += "</tr>\n";
    }
  }
  return Table(
      "<tr><th class=\"l\">Player</th><th class=\"l\">Team</th><th class=\"l\">Pos</th><th>TOI</th>"
      "<th>G</th><th>A</th><th>P</th><th>PIM</th><th>+/-</th><th>Shots</th><th>Hits</th></tr>",
      rows);
}

// Builds a chart's SVG text. Numbers are written straight into the text (a stream's formatting
// cost as much as the rest of a page): whole numbers as they are, others to a tenth of a pixel.
class SvgText {
 public:
  SvgText& operator<<(std::string_view text) {
    out_ += text;
    return *this;
  }
  SvgText& operator<<(const char* text) { return *this << std::string_view(text); }
  SvgText& operator<<(const std::string& text) { return *this << std::string_view(text); }
  // to_chars writes digits without locale or terminator and returns the end of what it wrote; 24
  // bytes hold any long long, which needs at most 20 characters.
  SvgText& operator<<(long long n) {
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
    return *this;
  }
  // The narrower integer overloads all route to the long long one so that each integer type has an
  // exact match and no call is ambiguous.
  SvgText& operator<<(long n) { return *this << static_cast<long long>(n); }
  SvgText& operator<<(int n) { return *this << static_cast<long long>(n); }
  SvgText& operator<<(std::size_t n) { return *this << static_cast<long long>(n); }
  // Rounds to tenths first, then prints the whole part and at most one digit: 12.34 gives 123
  // tenths and prints "12.3", while 7.96 gives 80 tenths and prints "8".
  SvgText& operator<<(double v) {
    const long long tenths = std::llround(v * 10);
    if (tenths % 10 == 0) return *this << tenths / 10;
    // Between -1 and 0 the whole part is 0, which prints without a sign, so the minus is added
    // here: -0.4 gives -4 tenths and prints "-0.4". For -1.5 the whole part -1 carries its own
    // sign.
    if (tenths < 0 && tenths > -10) out_ += '-';
    *this << tenths / 10;
    out_ += '.';
    // The remainder of a negative number is negative in C++ (-15 % 10 is -5), so its magnitude
    // gives the digit.
    out_ += static_cast<char>('0' + std::abs(tenths % 10));
    return *this;
  }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

// The score through the game: one step line per team over the game clock, each goal marked.
std::string ScoreChart(const GameSheet& sheet, const Html& h) {
  // The time axis runs to 3600 seconds, or 3900 once any event's clock passes 3600 or the game
  // ended in overtime or a shootout; shootout events with clock -1 leave it alone.
  int end = 3600;
  // The highest running score of any event, at least 1 so the y scale never divides by zero.
  int top = 1;
  for (const GameEvent& e : sheet.events) {
    end = std::max(end, e.clockSeconds >= 0 ? (e.clockSeconds > 3600 ? 3900 : 3600) : end);
    top = std::max({top, e.homeScore, e.awayScore});
  }
  if (sheet.end != GameEnd::Regulation) end = 3900;
  const int W = 600, H = 220, L = 36, R = 12, T = 12, B = 30;
  // Whole pixels: the charts are small, and numbers print fast.
  auto x = [&](int sec) { return std::lround(L + (W - L - R) * sec / end); };
  // The baseline y(0) is 190; with top 4, y(1) = 190 - 178 / 4 = 146, since 44.5 is truncated to
  // 44.
  auto y = [&](int score) { return std::lround(H - B - (H - T - B) * score / top); };
  SvgText svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << W << " " << H
      << "\" width=\"600\" height=\"220\" role=\"img\" aria-label=\"Score through the game\">\n";
  svg << "<rect x=\"0\" y=\"0\" width=\"" << W << "\" height=\"" << H << "\" fill=\"#fff\"/>\n";
  // Vertical lines at 0, 1200, 2400 and 3600 seconds; p stops at 3, so none is drawn at 3900, and
  // each of the three periods gets its label at its midpoint.
  for (int p = 0; p * 1200 <= end && p <= 3; ++p) {
    const int sec = std::min(p * 1200, end);
    svg << "<line x1=\"" << x(sec) << "\" y1=\"" << T << "\" x2=\"" << x(sec) << "\" y2=\"" << H - B
        << "\" stroke=\"#ccc\"/>\n";
    if (p < 3)
      svg << "<text x=\"" << x(p * 1200 + 600) << "\" y=\"" << H - 10
          << "\" font-size=\"12\" text-anchor=\"middle\">P" << p + 1 << "</text>\n";
  }
  // The OT label sits at 3750 seconds, the middle of the span from 3600 to 3900.
  if (end > 3600)
    svg << "<text x=\"" << x(3750) << "\" y=\"" << H - 10
        << "\" font-size=\"12\" text-anchor=\"middle\">OT</text>\n";
  // One axis label per score from 0 to top, moved 4 px down to sit centred on its level.
  for (int s = 0; s <= top; ++s)
    svg << "<text x=\"" << L - 6 << "\" y=\"" << y(s) + 4 << "\" font-size=\"11\" text-anchor=\"end\">" << s
        << "</text>\n";
  svg << "<line x1=\"" << L << "\" y1=\"" << H - B << "\" x2=\"" << W - R << "\" y2=\"" << H - B
      << "\" stroke=\"#333\"/>\n";
  const char* const colors[] = {"#1f5fbf", "#c0392b"};
  const std::string* names[] = {&sheet.home.team, &sheet.away.team};
  // Side 0 is home and 1 away; both lines walk the same events and read their own running score
  // from each.
  for (int side = 0; side < 2; ++side) {
    SvgText points, marks;
    int score = 0;
    points << x(0) << "," << y(0);
    for (const GameEvent& e : sheet.events) {
      // Penalties and shootout attempts never move a line; a goal that leaves this side's score
      // unchanged belongs to the other side.
      if (!e.goal || e.clockSeconds < 0) continue;
      const int now = side == 0 ? e.homeScore : e.awayScore;
      if (now == score) continue;
      // Each change adds a flat run at the old score up to the goal's time and then a vertical
      // step. Home goals at 300 s and 1500 s add (x(300),y(0)) (x(300),y(1)) (x(1500),y(1))
      // (x(1500),y(2)).
      points << " " << x(e.clockSeconds) << "," << y(score) << " " << x(e.clockSeconds) << "," << y(now);
      score = now;
      marks << "<circle cx=\"" << x(e.clockSeconds) << "\" cy=\"" << y(now) << "\" r=\"4\" fill=\""
            << colors[side] << "\"><title>" << h.T(e.period) << " " << h.T(e.time) << " " << h.T(e.player)
            << " (" << e.homeScore << ":" << e.awayScore << ")</title></circle>\n";
    }
    // The line runs flat at the last running score to the chart's end.
    points << " " << x(end) << "," << y(score);
    svg << "<polyline fill=\"none\" stroke=\"" << colors[side] << "\" stroke-width=\"2\" points=\""
        << points.str() << "\"/>\n"
        << marks.str();
    // Legend entries are 110 px apart, home first, each a coloured square and the team's name.
    svg << "<rect x=\"" << L + 8 + side * 110 << "\" y=\"" << T + 2 << "\" width=\"10\" height=\"10\" fill=\""
        << colors[side] << "\"/><text x=\"" << L + 22 + side * 110 << "\" y=\"" << T + 11
        << "\" font-size=\"12\">" << h.T(*names[side]) << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

// Goals per period as bars beside each team's shots. The logs hold shots for the whole game
// only, so shots are one pair of bars.
std::string PeriodChart(const GameSheet& sheet, const Html& h) {
  std::vector<std::string> labels = {"P1", "P2", "P3", "OT"};
  // At most four goal groups (P1, P2, P3, OT); further entries in goalsByPeriod are not drawn.
  const std::size_t periods = std::min<std::size_t>(
      std::max(sheet.home.goalsByPeriod.size(), sheet.away.goalsByPeriod.size()), labels.size());
  auto at = [](const std::vector<int>& v, std::size_t i) { return i < v.size() ? v[i] : 0; };
  // Shots and goals have separate scales, each at least 1, so a game without goals or shots never
  // divides by zero.
  int top = std::max({1, sheet.home.shots, sheet.away.shots});
  int topGoals = 1;
  for (std::size_t i = 0; i < periods; ++i)
    topGoals = std::max({topGoals, at(sheet.home.goalsByPeriod, i), at(sheet.away.goalsByPeriod, i)});
  const int W = 600, H = 200, T = 18, B = 30;
  // The 580 px between the 10 px margins are split into one group per period plus the shots group:
  // three periods give 580 / 4 = 145 px each, and no periods leave the shots group alone at 580
  // px.
  const double groupW = (W - 20) / static_cast<double>(periods + 1);
  auto I = [](double v) { return std::lround(v); };
  SvgText svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << W << " " << H
      << "\" width=\"600\" height=\"200\" role=\"img\" aria-label=\"Goals per period and shots\">\n"
      << "<rect x=\"0\" y=\"0\" width=\"" << W << "\" height=\"" << H << "\" fill=\"#fff\"/>\n";
  const char* const colors[] = {"#1f5fbf", "#c0392b"};
  for (std::size_t g = 0; g <= periods; ++g) {
    const bool shots = g == periods;
    const double gx = 10 + groupW * static_cast<double>(g);
    for (int side = 0; side < 2; ++side) {
      const TeamLine& line = side == 0 ? sheet.home : sheet.away;
      const int v = shots ? line.shots : at(line.goalsByPeriod, g);
      const double scale = static_cast<double>(H - T - B) / (shots ? top : topGoals);
      // The home bar starts at 15% of its group and the away bar at 50%, each 33% wide. Height is
      // the value times 152 px over its scale's top, so the largest bar of each scale reaches the
      // top margin.
      const double bh = v * scale, bx = gx + groupW * 0.15 + side * groupW * 0.35;
      svg << "<rect x=\"" << bx << "\" y=\"" << H - B - bh << "\" width=\"" << groupW * 0.33 << "\" height=\""
          << bh << "\" fill=\"" << colors[side] << "\"><title>" << h.T(line.team) << ": " << v
          << "</title></rect>\n"
          << "<text x=\"" << bx + groupW * 0.165 << "\" y=\"" << H - B - bh - 3
          << "\" font-size=\"11\" text-anchor=\"middle\">" << v << "</text>\n";
    }
    // Group labels use whole pixels, while bar coordinates keep SvgText's tenths.
    svg << "<text x=\"" << I(gx + groupW / 2) << "\" y=\"" << H - 10
        << "\" font-size=\"12\" text-anchor=\"middle\">"
        << (shots ? std::string("Shots") : "Goals " + labels[g]) << "</text>\n";
  }
  svg << "<line x1=\"10\" y1=\"" << H - B << "\" x2=\"" << W - 10 << "\" y2=\"" << H - B
      << "\" stroke=\"#333\"/>\n</svg>\n";
  return svg.str();
}

// The shootout's column: the winner is credited one goal, as in the final score.
int ShootoutCredit(const SeasonGame& g, const GameSheet& sheet, int side) {
  // No credit while the score is unknown or the shootout goals are level; otherwise 1 for the side
  // with more shootout goals and 0 for the other.
  if (!g.scoreKnown || sheet.shootoutHome == sheet.shootoutAway) return 0;
  return (sheet.shootoutHome > sheet.shootoutAway) == (side == 0) ? 1 : 0;
}

// A game's page up to its evidence: all that its first log tells, so it can be written while
// the log is read the first time, before pairing.
std::string GamePageStart(const SeasonGame& g, const GameSheet& sheet, const Html& h,
                          const std::string& siteTitle) {
  // Team names are escaped by T, and Score yields only digits, a dash, a blank and the end's short
  // name, so the title can go into the page unescaped.
  const std::string title = h.T(g.home) + " " + Score(g) + " " + h.T(g.away);
  // siteTitle arrives escaped from WriteSeasonReport and is inserted as it is.
  std::string b = Html::PageStart(title) + "<nav><a href=\"index.html\">" + siteTitle + "</a><a href=\"" +
                  Html::O(TeamPageName(g.home)) + "\">" + h.T(g.home) + "</a><a href=\"" +
                  Html::O(TeamPageName(g.away)) + "\">" + h.T(g.away) + "</a></nav>\n<h1>" + title +
                  "</h1>\n<p>" + DateText(g.gameEndAt) + "</p>\n";
  // Score by period.
  std::string head = "<tr><th class=\"l\">Team</th>";
  // Period columns follow the longer of the two teams' period lists, capped at four; a team with
  // fewer entries shows 0 in the missing ones.
  const std::size_t periods = std::max(sheet.home.goalsByPeriod.size(), sheet.away.goalsByPeriod.size());
  const char* const labels[] = {"1", "2", "3", "OT"};
  for (std::size_t i = 0; i < periods && i < 4; ++i) head += std::string("<th>") + labels[i] + "</th>";
  // The SO column appears only for shootouts and shows the credited goal, 1 or 0, the way the
  // final score counts it.
  if (g.end == GameEnd::Shootout) head += "<th>SO</th>";
  head += "<th>Final</th></tr>";
  std::string rows;
  for (int side = 0; side < 2; ++side) {
    const TeamLine& l = side == 0 ? sheet.home : sheet.away;
    rows += "<tr><td class=\"l\">" + h.T(l.team) + "</td>";
    for (std::size_t i = 0; i < periods && i < 4; ++i)
      rows += "<td>" + std::to_string(i < l.goalsByPeriod.size() ? l.goalsByPeriod[i] : 0) + "</td>";
    if (g.end == GameEnd::Shootout) rows += "<td>" + std::to_string(ShootoutCredit(g, sheet, side)) + "</td>";
    // Final comes from the game record, not the sheet, so it carries the shootout credit; it shows
    // "?" when the score is unknown.
    rows += "<td>" +
            (g.scoreKnown ? std::to_string(side == 0 ? g.homeGoals : g.awayGoals) : std::string("?")) +
            "</td></tr>\n";
  }
  b += "<h2>Score by period</h2>\n" + Table(head, rows);
  if (g.end == GameEnd::Shootout)
    b += "<p>Shootout goals: " + std::to_string(sheet.shootoutHome) + "-" +
         std::to_string(sheet.shootoutAway) + "</p>\n";
  b += "<h2>Score through the game</h2>\n<div class=\"scroll\">" + ScoreChart(sheet, h) + "</div>\n";
  b += "<h2>Goals per period and shots</h2>\n<div class=\"scroll\">" + PeriodChart(sheet, h) + "</div>\n";
  rows.clear();
  // Goals and penalties in the sheet's game order, one row each.
  for (const GameEvent& e : sheet.events) {
    rows += "<tr><td class=\"l\">" + h.T(e.period) + "</td><td>" + h.T(e.time) + "</td><td class=\"l\">" +
            h.T(e.kind) + "</td><td class=\"l\">" + h.T(e.team) + "</td><td class=\"l\">" + h.T(e.player) +
            "</td><td class=\"l\">" + h.T(e.note) + "</td></tr>\n";
  }
  b += "<h2>Goals and penalties</h2>\n" +
       Table(
           "<tr><th class=\"l\">Period</th><th>Time</th><th class=\"l\">Event</th><th class=\"l\">Team</th>"
           "<th class=\"l\">Player</th><th class=\"l\">Note</th></tr>",
           rows);
  rows.clear();
  // Home value left of the column title and away value right; columns are paired by index, so the
  // away list must be in the home list's order. The "Team" column is skipped because the header
  // row names the teams.
  for (std::size_t i = 0; i < sheet.home.stats.size(); ++i) {
    if (sheet.home.stats[i].first == "Team") continue;
    rows += "<tr><td>" + h.T(sheet.home.stats[i].second) + "</td><th>" + h.T(sheet.home.stats[i].first) +
            "</th><td>" + (i < sheet.away.stats.size() ? h.T(sheet.away.stats[i].second) : std::string()) +
            "</td></tr>\n";
  }
  b += "<h2>Team statistics</h2>\n" +
       Table("<tr><th>" + h.T(sheet.home.team) + "</th><th></th><th>" + h.T(sheet.away.team) + "</th></tr>",
             rows);
  b += "<h2>Players</h2>\n" + PlayerLinesHtml(sheet.players, h);
  return b;
}

// The rest of a game's page: the evidence, which pairing decides, and the page's end.
std::string GamePageEnd(const SeasonGame& g, const LogCheckResult* check, const Html& h) {
  std::string rows;
  std::string b;
  // Any game not counted gets the note, whatever its evidence.
  b += "<h2>Evidence</h2>\n<p class=\"" + EvidenceClass(g.evidence) + "\">" + EvidenceName(g.evidence) +
       ": " + h.T(g.evidenceText) + (g.counted ? "" : " (not counted in the standings)") + "</p>\n<ul>\n";
  // Users are paired with logs by index; a log without a user entry shows its file name alone.
  for (std::size_t i = 0; i < g.logs.size(); ++i)
    b += "<li>" + h.T(FileNameOf(g.logs[i])) + (i < g.users.size() ? " (" + h.T(g.users[i]) + ")" : "") +
         "</li>\n";
  for (const auto& c : g.copies) b += "<li>" + h.T(FileNameOf(c)) + " (a copy, counted once)</li>\n";
  b += "</ul>\n";
  // The differences table appears only with a check that found differences: one row per differing
  // cell, with the first log's value and the second's.
  if (check && !check->differences.empty()) {
    for (const ColumnDifference& d : check->differences) {
      for (const CellDifference& c : d.rows) {
        rows += "<tr><td class=\"l\">" + h.T(d.title) + "</td><td class=\"l\">" + h.T(check->Identity(d, c)) +
                "</td><td>" + h.T(c.own) + "</td><td>" + h.T(c.opponent) + "</td></tr>\n";
      }
    }
    b += Table(
        "<tr><th class=\"l\">Column</th><th class=\"l\">Record</th><th>First log</th><th>Second "
        "log</th></tr>",
        rows);
  }
  // Closes the page that GamePageStart opened.
  return b + Html::kPageEnd;
}

std::string IndexPage(const Season& s, const Html& h, const std::string& title) {
  // The title arrives already escaped; the summary states the points rule and counting mode that
  // the standings were built with.
  std::string b = "<h1>" + title + "</h1>\n<p>" + std::to_string(s.logCount) + " logs, " +
                  std::to_string(s.games.size()) + " games. Points: win " + std::to_string(s.points.win) +
                  ", overtime or shootout loss " + std::to_string(s.points.overtimeLoss) + ", loss " +
                  std::to_string(s.points.loss) + ". " +
                  (s.countAll ? "Every game with a score counts; games not verified are marked."
                              : "Only verified games (both logs, no cheats) count.") +
                  "</p>\n<h2>Standings</h2>\n" + StandingsHtml(s, h);
  // s.games runs by game end, so walking it backwards lists newest first: latest takes the first
  // twenty of any kind, apart every game not counted.
  std::vector<const SeasonGame*> latest, apart;
  for (auto it = s.games.rbegin(); it != s.games.rend(); ++it) {
    if (latest.size() < 20) latest.push_back(&*it);
    if (!it->counted) apart.push_back(&*it);
  }
  b += "<h2>Latest results</h2>\n" + GamesHtml(latest, h);
  if (!apart.empty()) b += "<h2>Games not counted</h2>\n" + GamesHtml(apart, h);
  if (!s.unreadable.empty()) {
    b += "<h2>Unreadable logs</h2>\n<ul>\n";
    for (const auto& u : s.unreadable)
      b += "<li>" + h.T(FileNameOf(u.path)) + ": " + h.T(u.reason) + "</li>\n";
    b += "</ul>\n";
  }
  // The tie rules stated here describe Leaders' order and its goalie minimum; a change to either
  // needs this text changed too.
  b += "<h2>Leaders</h2>\n<p>Ties: fewer games played first, then by name and team; goalies (at least " +
       std::to_string(s.minGoalieGames) +
       " games) with equal save percentages: more shots against first.</p>\n" + LeadersHtml(s, h);
  return Html::Page(title, b);
}

// The team is matched as the raw code-page text, exactly, against both sides of each game and each
// player's team.
std::string TeamPage(const Season& s, const std::string& team, const Html& h, const std::string& siteTitle) {
  std::string b = "<nav><a href=\"index.html\">" + siteTitle + "</a></nav>\n<h1>" + h.T(team) + "</h1>\n";
  std::vector<const SeasonGame*> games;
  for (const SeasonGame& g : s.games) {
    if (g.home == team || g.away == team) games.push_back(&g);
  }
  b += "<h2>Games</h2>\n" + GamesHtml(games, h);
  std::string rows;
  for (const PlayerTotals& p : s.players) {
    if (p.team != team) continue;
    // SV% only for goalies with shots against, else blank rather than the 0.000 SavePct would
    // give; plus-minus here has no "+".
    rows += "<tr><td class=\"l\">" + h.T(p.name) + "</td><td class=\"l\">" + (p.goalie ? "G" : "") +
            "</td><td>" + std::to_string(p.gp) + "</td><td>" + std::to_string(p.goals) + "</td><td>" +
            std::to_string(p.assists) + "</td><td>" + std::to_string(p.Points()) + "</td><td>" +
            std::to_string(p.plusMinus) + "</td><td>" + std::to_string(p.pim) + "</td><td>" +
            std::to_string(p.shots) + "</td><td>" +
            (p.goalie && p.shotsAgainst > 0 ? Pct(p.SavePct()) : std::string()) + "</td></tr>\n";
  }
  b += "<h2>Players (counted games)</h2>\n" +
       Table(
           "<tr><th class=\"l\">Player</th><th class=\"l\">Pos</th><th>GP</th><th>G</th><th>A</th><th>P</th>"
           "<th>+/-</th><th>PIM</th><th>Shots</th><th>SV%</th></tr>",
           rows);
  return Html::Page(h.T(team), b);
}

// Quotes a field only when it holds a comma, quote, CR or LF, doubling inner quotes: Smith, J.
// becomes "Smith, J." and A "B" becomes "A ""B""".
std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string out = "\"";
  for (const char c : utf8) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A fresh folder beside `target` for the new report; then the swap.
Status ReplaceFolder(const std::string& staging, const std::string& target) {
  // Moves the old report aside to the staging path plus "-old", then moves staging to the target.
  // If that second move fails, the old report is moved back, ignoring that error, and the first
  // error is returned.
  std::error_code ec;
  const fs::path t = NativePath(target), n = NativePath(staging);
  const fs::path old = NativePath(staging + "-old");
  if (fs::exists(t, ec)) {
    fs::rename(t, old, ec);
    if (ec) return MakeError(ErrorCode::Io, "cannot replace " + target + ": " + ec.message());
  }
  fs::rename(n, t, ec);
  if (ec) {
    std::error_code back;
    fs::rename(old, t, back);
    return MakeError(ErrorCode::Io, "cannot move the report to " + target + ": " + ec.message());
  }
  // The new report is already in place, so a failure to delete the old one is ignored.
  fs::remove_all(old, ec);
  return {};
}

// An existing folder may be replaced when it is ours or empty.
Status MayReplace(const std::string& target) {
  // A missing target may be created and a plain file is refused. A folder may be replaced only
  // when it holds the marker or nothing, so a folder of other files is never removed.
  std::error_code ec;
  const fs::path t = NativePath(target);
  if (!fs::exists(t, ec)) return {};
  if (!fs::is_directory(t, ec)) return MakeError(ErrorCode::Invalid, target + " is not a folder");
  if (fs::exists(t / kMarkerName, ec) || fs::is_empty(t, ec)) return {};
  return MakeError(ErrorCode::Invalid,
                   target + " holds files that are not a season report; give another --out");
}

using nlohmann::json;

// Texts of the logs as UTF-8 for JSON.
struct JsonText {
  const TextEncoding& enc;
  std::string operator()(const std::string& t) const { return enc.ToUtf8(t); }
};

json TeamJson(const TeamLine& l, const JsonText& u) {
  // goals is null when the team statistics did not hold the team's goals, so an unknown count
  // differs from 0.
  return json{{"team", u(l.team)},
              {"goals", l.known ? json(l.goals) : json(nullptr)},
              {"shots", l.shots},
              {"goalsByPeriod", l.goalsByPeriod}};
}

json PlayersJson(const std::vector<PlayerLine>& lines, const JsonText& u) {
  json players = json::array();
  for (const PlayerLine& l : lines) {
    players.push_back({{"name", u(l.name)},
                       {"team", u(l.team)},
                       {"goalie", l.goalie},
                       {"seconds", l.seconds},
                       {"goals", l.goals},
                       {"assists", l.assists},
                       {"pim", l.pim},
                       {"plusMinus", l.plusMinus},
                       {"shots", l.shots},
                       {"hits", l.hits},
                       {"goalsAgainst", l.goalsAgainst},
                       {"shotsAgainst", l.shotsAgainst}});
  }
  return players;
}

json GameJson(const SeasonGame& g, const JsonText& u) {
  json logs = json::array(), copies = json::array(), columns = json::array();
  // A log without a user entry gets an empty user string.
  for (std::size_t i = 0; i < g.logs.size(); ++i)
    logs.push_back({{"file", u(FileNameOf(g.logs[i]))}, {"user", i < g.users.size() ? u(g.users[i]) : ""}});
  for (const auto& c : g.copies) copies.push_back(u(FileNameOf(c)));
  for (const auto& c : g.cheatColumns) columns.push_back(u(c));
  // Goals are null while the score is unknown, and the end is spelled out instead of GameEndName's
  // short forms.
  return {{"home", u(g.home)},
          {"away", u(g.away)},
          {"gameEnd", DateText(g.gameEndAt)},
          {"homeGoals", g.scoreKnown ? json(g.homeGoals) : json(nullptr)},
          {"awayGoals", g.scoreKnown ? json(g.awayGoals) : json(nullptr)},
          {"end", g.end == GameEnd::Regulation ? "regulation"
                  : g.end == GameEnd::Overtime ? "overtime"
                                               : "shootout"},
          {"evidence", EvidenceName(g.evidence)},
          {"evidenceText", u(g.evidenceText)},
          {"cheatColumns", columns},
          {"logs", logs},
          {"copies", copies},
          {"counted", g.counted},
          {"homeLine", TeamJson(g.homeLine, u)},
          {"awayLine", TeamJson(g.awayLine, u)},
          {"players", PlayersJson(g.players, u)}};
}

json StandingsJson(const Season& s, const JsonText& u) {
  json standings = json::array();
  for (const Standing& st : s.standings)
    standings.push_back({{"team", u(st.team)},
                         {"gp", st.gp},
                         {"w", st.w},
                         {"l", st.l},
                         {"otl", st.otl},
                         {"pts", st.pts},
                         {"gf", st.gf},
                         {"ga", st.ga},
                         {"diff", st.Diff()}});
  return standings;
}

json LeadersJson(const Season& s, const JsonText& u) {
  json leaders = json::object();
  for (const LeaderCategory c : kLeaderCategories) {
    json list = json::array();
    // Every player of each category, with no limit, unlike the HTML (ten) and CSV (twenty) lists.
    for (const PlayerTotals* p : Leaders(s, c))
      list.push_back({{"name", u(p->name)},
                      {"team", u(p->team)},
                      {"gp", p->gp},
                      {"goals", p->goals},
                      {"assists", p->assists},
                      {"points", p->Points()},
                      {"plusMinus", p->plusMinus},
                      {"pim", p->pim},
                      {"shots", p->shots},
                      {"savePct", p->SavePct()}});
    // Keys are the categories' display names, as LeaderCategoryName gives them.
    leaders[LeaderCategoryName(c)] = list;
  }
  return leaders;
}

std::string Pretty(const json& j) {
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// Appends a JSON text indented by `spaces` more (a JSON text holds no raw line break inside a
// string, so every line break starts a line of its structure).
void AppendIndented(std::string& out, std::string_view text, std::size_t spaces) {
  // With 4 spaces each line of a game's text sits at the depth of an element of the root's "games"
  // array.
  out.append(spaces, ' ');
  for (const char c : text) {
    out += c;
    if (c == '\n') out.append(spaces, ' ');
  }
}

// The whole model as one JSON document, written game by game: the games and their lines are the
// bulk of a season, and a document tree of all of them took several times the folder's size.
Status WriteSeasonJson(const std::string& path, const Season& s, const SeasonReportOptions& options) {
  const JsonText u{options.season.text};
  json unreadable = json::array();
  for (const auto& x : s.unreadable)
    unreadable.push_back({{"file", u(FileNameOf(x.path))}, {"reason", u(x.reason)}});
  // The root is built with an empty games array as a placeholder; the games are spliced into its
  // text below.
  const json all = {
      {"title", options.title.empty() ? "Season" : options.title},
      {"logs", s.logCount},
      {"damagedLogs", s.damagedLogs},
      {"countAll", s.countAll},
      {"points", {{"win", s.points.win}, {"overtimeLoss", s.points.overtimeLoss}, {"loss", s.points.loss}}},
      {"games", json::array()},
      {"standings", StandingsJson(s, u)},
      {"leaders", LeadersJson(s, u)},
      {"unreadable", unreadable}};
  const std::string whole = Pretty(all) + "\n";
  // The root's own key: texts of logs are strings, whose quotes are escaped.
  constexpr std::string_view kGames = "\"games\": []";
  const auto at = whole.find(kGames);
  // Without games, or if the placeholder is not found, the document is written whole as it stands.
  if (s.games.empty() || at == std::string::npos) return WriteFileIntoStaging(path, AsBytes(whole));
  // Everything before the placeholder, then the array opened on its own line.
  std::string chunk = whole.substr(0, at) + "\"games\": [\n";
  Status ok = WriteFileIntoStaging(path, AsBytes(chunk));
  chunk.clear();
  // Games are appended in season order and flushed once the chunk reaches 1 MiB, so memory holds
  // about one mebibyte plus one game; the loop stops at the first failed write.
  for (std::size_t i = 0; ok && i < s.games.size(); ++i) {
    if (i > 0) chunk += ",\n";
    AppendIndented(chunk, Pretty(GameJson(s.games[i], u)), 4);
    if (chunk.size() >= (1u << 20)) {
      ok = AppendToStagingFile(path, AsBytes(chunk));
      chunk.clear();
    }
  }
  // Closes the array at the root's two-space indent, then appends the rest of the document after
  // the placeholder.
  chunk += "\n  ]";
  chunk += whole.substr(at + kGames.size());
  if (ok) ok = AppendToStagingFile(path, AsBytes(chunk));
  return ok;
}

// Standings, results and leaders as three CSV files.
std::vector<std::pair<std::string, std::string>> SeasonCsv(const Season& s, const TextEncoding& enc) {
  std::vector<std::pair<std::string, std::string>> files;
  // Rows end in CR LF; the header row fixes the column order of every row below.
  std::string standings = "Rank,Team,GP,W,L,OTL,PTS,GF,GA,DIFF\r\n";
  int rank = 0;
  for (const Standing& st : s.standings)
    standings += std::to_string(++rank) + "," + CsvField(enc.ToUtf8(st.team)) + "," + std::to_string(st.gp) +
                 "," + std::to_string(st.w) + "," + std::to_string(st.l) + "," + std::to_string(st.otl) +
                 "," + std::to_string(st.pts) + "," + std::to_string(st.gf) + "," + std::to_string(st.ga) +
                 "," + std::to_string(st.Diff()) + "\r\n";
  std::string results = "Date,Home,HomeGoals,AwayGoals,Away,End,Evidence,Counted\r\n";
  // Goals are blank when the score is unknown, and End is blank for regulation, as GameEndName
  // gives it.
  for (const SeasonGame& g : s.games)
    results += DateText(g.gameEndAt) + "," + CsvField(enc.ToUtf8(g.home)) + "," +
               (g.scoreKnown ? std::to_string(g.homeGoals) : "") + "," +
               (g.scoreKnown ? std::to_string(g.awayGoals) : "") + "," + CsvField(enc.ToUtf8(g.away)) + "," +
               GameEndName(g.end) + "," + EvidenceName(g.evidence) + "," + (g.counted ? "yes" : "no") +
               "\r\n";
  std::string leaders = "Category,Rank,Player,Team,GP,Value\r\n";
  for (const LeaderCategory c : kLeaderCategories) {
    int r = 0;
    // The top twenty per category, ranked from 1 in Leaders' order.
    for (const PlayerTotals* p : Leaders(s, c, 20)) {
      const std::string value = c == LeaderCategory::SavePct     ? Pct(p->SavePct())
                                : c == LeaderCategory::Goals     ? std::to_string(p->goals)
                                : c == LeaderCategory::Assists   ? std::to_string(p->assists)
                                : c == LeaderCategory::Points    ? std::to_string(p->Points())
                                : c == LeaderCategory::PlusMinus ? std::to_string(p->plusMinus)
                                : c == LeaderCategory::Pim       ? std::to_string(p->pim)
                                                                 : std::to_string(p->shots);
      leaders += CsvField(LeaderCategoryName(c)) + "," + std::to_string(++r) + "," +
                 CsvField(enc.ToUtf8(p->name)) + "," + CsvField(enc.ToUtf8(p->team)) + "," +
                 std::to_string(p->gp) + "," + value + "\r\n";
    }
  }
  files.emplace_back("standings.csv", standings);
  files.emplace_back("results.csv", results);
  files.emplace_back("leaders.csv", leaders);
  return files;
}

// The index and a page per team; the game pages are written as the games are read.
std::vector<std::pair<std::string, std::string>> SitePages(const Season& s, const Html& h,
                                                           const std::string& title) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("index.html", IndexPage(s, h, title));
  // The index first, then a page for each team in the standings.
  for (const Standing& st : s.standings)
    files.emplace_back(TeamPageName(st.team), TeamPage(s, st.team, h, title));
  // Teams of games that count nowhere still get their page: the game pages link them.
  for (const SeasonGame& g : s.games) {
    for (const std::string* team : {&g.home, &g.away}) {
      const std::string name = TeamPageName(*team);
      // Skips a team whose page name is already in the list, so each page file is written once.
      if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.first == name; }))
        files.emplace_back(name, TeamPage(s, *team, h, title));
    }
  }
  return files;
}

// The game pages in the staging folder. Each readable log's page is begun while the log is read
// the first time (so a log left alone is read once); when its game is settled the evidence and
// the page's end are added, and the pages begun for logs that joined another game's page go.
class GamePages {
 public:
  GamePages(std::string staging, const Html& h, std::string title)
      : staging_(std::move(staging)), h_(h), title_(std::move(title)) {}

  // Once error_ holds a failure every call does nothing, so End returns the first failure; a page
  // counts as begun only after its write succeeds.
  void Begin(const SeasonGame& g, const GameSheet& sheet) {
    if (!error_) return;
    error_ = WriteFileIntoStaging(Path(g.page), AsBytes(GamePageStart(g, sheet, h_, title_)));
    if (error_) begun_.insert(g.page);
  }

  void Finish(const SeasonGame& g, const GameSheet& sheet, const LogCheckResult* check) {
    if (!error_) return;
    // Logs after the first joined this game, whose page is named after its first log, so pages
    // begun for them are deleted.
    for (std::size_t i = 1; i < g.logs.size(); ++i) Drop(GamePageName(g.logs[i]));
    // A begun page gets only its end appended; a page never begun is written whole from the sheet
    // passed here.
    if (begun_.erase(g.page) > 0) {
      error_ = AppendToStagingFile(Path(g.page), AsBytes(GamePageEnd(g, check, h_)));
    } else {
      error_ = WriteFileIntoStaging(Path(g.page),
                                    AsBytes(GamePageStart(g, sheet, h_, title_) + GamePageEnd(g, check, h_)));
    }
  }

  // Pages begun for logs that no game showed as its own.
  Status End() {
    while (!begun_.empty()) Drop(*begun_.begin());
    return error_;
  }

 private:
  std::string Path(const std::string& page) const { return JoinSystemPath(staging_, page); }
  void Drop(const std::string& page) {
    // Erases from begun_ before deleting, so a dropped page is never appended to later; a failed
    // delete is ignored.
    if (begun_.erase(page) > 0) (void)DeleteFileAt(Path(page));
  }

  std::string staging_;
  const Html& h_;
  std::string title_;
  std::set<std::string> begun_;
  Status error_;
};

// A fresh staging folder beside the report's folder.
Result<std::string> MakeStaging(const std::string& target) {
  // The staging folder sits beside the target: "out" gives "out.tmp-season".
  const std::string staging = target + ".tmp-season";
  std::error_code ec;
  // Removes leftovers of an earlier run first; only the creation's error is checked.
  fs::remove_all(NativePath(staging), ec);
  fs::create_directories(NativePath(staging), ec);
  if (ec) return MakeError(ErrorCode::Io, "cannot create " + staging + ": " + ec.message());
  return staging;
}

}  // namespace

Result<SeasonReport> WriteSeasonReport(const std::string& logFolder, const SeasonReportOptions& options) {
  SeasonReport report;
  // Without --out the report goes into a "season" folder inside the log folder.
  std::string target = options.out.empty() ? JoinSystemPath(logFolder, "season") : options.out;
  if (Status ok = MayReplace(target); !ok) return ok.error();
  while (!target.empty() && (target.back() == '/' || target.back() == '\\')) target.pop_back();
  const auto staging = MakeStaging(target);
  if (!staging) return staging.error();
  // Each failure after staging exists goes through fail, which deletes the staging folder and
  // passes the error on.
  auto fail = [&](const Error& e) {
    std::error_code ec;
    fs::remove_all(NativePath(*staging), ec);
    return e;
  };
  // The title is escaped once here and inserted as it is by every page.
  const std::string title = Html::O(options.title.empty() ? std::string("Season") : options.title);
  const Html h(options.season.text);
  const bool html = options.format == "html";
  GamePages pages(*staging, h, title);
  SeasonOptions so = options.season;
  // Player lines are kept only for JSON; HTML game pages take them from the sheets in the
  // callbacks, and CSV needs none.
  so.keepLines = options.format == "json";
  if (html) {
    so.onFirstRead = [&](const SeasonGame& g, const GameSheet& sheet) { pages.Begin(g, sheet); };
    so.onGame = [&](const SeasonGame& g, const GameSheet& sheet, const LogCheckResult* check) {
      pages.Finish(g, sheet, check);
    };
  }
  auto built = BuildSeason(logFolder, so);
  if (!built) return fail(built.error());
  // Leftover begun pages are dropped and any game page write error fails the report.
  if (Status ok = pages.End(); !ok) return fail(ok.error());
  report.season = std::move(*built);
  const Season& s = report.season;

  std::vector<std::pair<std::string, std::string>> files;
  if (html) {
    files = SitePages(s, h, title);
  } else if (options.format == "json") {
    // JSON is written straight into staging game by game rather than held as one text.
    if (Status ok = WriteSeasonJson(JoinSystemPath(*staging, "season.json"), s, options); !ok)
      return fail(ok.error());
    report.files.push_back(JoinSystemPath(target, "season.json"));
  } else {
    files = SeasonCsv(s, options.season.text);
  }
  // The marker is written in every format, so the next run may replace this folder.
  files.emplace_back(kMarkerName,
                     "A season report of Rinkwarden; writing the next report replaces this folder.\n");
  for (const auto& [name, text] : files) {
    if (Status ok = WriteText(*staging, name, text); !ok) return fail(ok.error());
    // report.files lists where files will be once staging becomes the target; the marker is left
    // out.
    if (name != kMarkerName) report.files.push_back(JoinSystemPath(target, name));
  }
  // Only now does the target change; on failure the staging folder goes and the old report stays.
  if (Status ok = ReplaceFolder(*staging, target); !ok) return fail(ok.error());
  report.folder = target;
  return report;
}

}  // namespace rw
