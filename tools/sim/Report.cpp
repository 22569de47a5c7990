/*
 * Turns the JSON summary of a run into one HTML page with its styles, charts and script inline.
 * BuildReport appends the sections in page order. Each chart function gathers its marks first,
 * because OpenChart has to state how many data points there are, and then puts them between
 * OpenChart and CloseChart. The script at the end of the page uses that number and the "mark"
 * class to check the charts in the browser. Keys read with [] must be present, since the summary
 * is const and a missing key is then undefined behaviour; Number covers the ones that may be
 * absent.
 */
#include "Report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sim {

namespace {

using nlohmann::json;

// The binning, the size of the drawn squares and the caption of the heat map all follow this
// value.
constexpr double HeatCell = 1.0;   // metres per heat map cell

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Going through the source one character at a time keeps the ampersands of inserted entities
    // from being escaped again. Single quotes pass unchanged, so the result belongs in element
    // text or in attributes with double quotes.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Red and Blue have fixed colours but still take up an index: with teams Blue, Red and a third
// one, the third has index 2 and gets "#8e44ad". From index 4 on the palette repeats.
std::string TeamColour(const std::string& team, std::size_t index)
{
    if (team == "Red") return "#d0453b";
    if (team == "Blue") return "#3b6fd0";
    static const char* const palette[] = {"#2e9e5b", "#b8860b", "#8e44ad", "#16a0a0"};
    return palette[index % 4];
}

double Number(const json& j, const char* key)
{
    // A missing key, a value of another type or a `j` that is no object gives 0, so a figure
    // without data shows as zero instead of ending the report.
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// An <svg> chart with its size, the number of data it draws and a title.
std::string OpenChart(const std::string& id, int width, int height, std::size_t points, const std::string& title)
{
    // The title is escaped here, so callers pass it raw; escaping it before would show the
    // entities as text. The id goes in as it is.
    return fmt::format("<figure><figcaption>{}</figcaption>\n<svg class=\"chart\" id=\"{}\" data-points=\"{}\" "
                       "width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" xmlns=\"http://www.w3.org/2000/svg\">\n",
                       Escape(title), id, points, width, height, width, height);
}

std::string CloseChart(std::size_t points)
{
    std::string out;
    // `points` must be the number given to OpenChart, or the note and the data-points attribute
    // would contradict each other.
    if (points == 0) {
        out += "<text x=\"20\" y=\"40\" class=\"empty\">no data yet</text>\n";
    }
    return out + "</svg></figure>\n";
}

// Win rate per team (and draws) for each map and overall: grouped bars, 0 to 100 %.
std::string WinRateChart(const json& summary)
{
    // The pointers lead into `summary` itself, so no tally is copied.
    std::vector<std::pair<std::string, const json*>> groups;
    for (const auto& [name, tally] : summary["maps"].items()) {
        groups.emplace_back(name, &tally);
    }
    groups.emplace_back("All maps", &summary["overall"]);
    std::vector<std::string> teams;
    for (const auto& [name, tally] : groups) {
        for (const auto& [team, n] : (*tally)["wins"].items()) {
            // Teams keep the order in which they are first met. That order fixes the bar position,
            // the colour and the legend row, so a team looks the same in every group.
            if (std::find(teams.begin(), teams.end(), team) == teams.end()) teams.push_back(team);
        }
    }
    const std::size_t series = teams.size() + 1;   // and draws
    const int barWidth = 22, gap = 28, left = 50, top = 20, plot = 200;
    // With two teams there are three bars, so a group takes 3 * 22 + 28 = 94 pixels. The 120 at
    // the end is room for the legend, which starts 100 pixels from the right edge, past the end of
    // the grid lines.
    const int width = std::max(360, left + int(groups.size() * (series * barWidth + gap)) + 120);
    std::size_t points = 0;
    std::string bars;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const json& tally = *groups[g].second;
        // Draws count as decided: of 10 matches with 2 undecided, 4 wins are 50 % of 8.
        const double decided = Number(tally, "matches") - Number(tally, "undecided");
        const int x0 = left + int(g * (series * barWidth + gap)) + gap / 2;
        for (std::size_t s = 0; s < series; ++s) {
            const bool draws = s == teams.size();
            // A team that has no entry on this map counts as 0 wins through Number, so each group
            // has the same number of bars.
            const double n = draws ? Number(tally, "draws") : Number(tally["wins"], teams[s].c_str());
            const double rate = decided > 0 ? n / decided : 0.0;
            // The plot is 200 pixels high, so one percent is 2 pixels and 50 % gives 100.
            const int h = int(std::lround(rate * plot));
            const std::string colour = draws ? "#999999" : TeamColour(teams[s], s);
            // The height is at least 1 because the script at the end of the page takes a chart as
            // drawn only when one of its marks has both a width and a height.
            bars += fmt::format("<rect class=\"mark\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>{}: {} {:.1f} %</title></rect>\n",
                                x0 + int(s) * barWidth, top + plot - h, barWidth - 2, std::max(h, 1), colour,
                                Escape(groups[g].first), draws ? "draws" : Escape(teams[s]), rate * 100.0);
            // Bars of a group without a decided match are drawn but not counted; if no group has
            // one, the chart says that there is no data.
            points += decided > 0;
        }
        bars += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x0 + int(series * barWidth) / 2,
                            top + plot + 16, Escape(groups[g].first));
    }
    std::string out = OpenChart("win-rate", width, top + plot + 40, points, "Matches won per team and map");
    for (int pct = 0; pct <= 100; pct += 25) {
        // SVG's y grows downwards, so 0 % lies at 220 and 100 % at 20.
        const int y = top + plot - pct * plot / 100;
        out += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" class=\"grid\"/><text x=\"{}\" y=\"{}\" text-anchor=\"end\">{} %</text>\n",
                           left, y, width - 110, y, left - 4, y + 4, pct);
    }
    out += bars;
    for (std::size_t s = 0; s < series; ++s) {
        const bool draws = s == teams.size();
        const int y = top + 10 + int(s) * 18;
        out += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"12\" height=\"12\" fill=\"{}\"/><text x=\"{}\" y=\"{}\">{}</text>\n",
                           width - 100, y, draws ? "#999999" : TeamColour(teams[s], s), width - 84, y + 11,
                           draws ? "draws" : Escape(teams[s]));
    }
    return out + CloseChart(points);
}

// Rounds per length bin, all maps.
std::string RoundLengthChart(const json& summary)
{
    const json& length = summary["overall"]["rounds"]["length"];
    const std::vector<double> counts = length["counts"].get<std::vector<double>>();
    const double binWidth = Number(length, "binWidth");
    const double most = counts.empty() ? 0.0 : *std::max_element(counts.begin(), counts.end());
    const int left = 50, top = 20, plot = 200;
    // Bars get thinner as the bins grow in number: 60 bins take 540 pixels at 9 each, 100 bins
    // take 500 at 5 each.
    const int barWidth = counts.size() > 120 ? 3 : counts.size() > 60 ? 5 : 9;
    const int width = std::max(360, left + int(counts.size()) * barWidth + 20);
    std::size_t points = 0;
    std::string out;
    std::string bars;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] <= 0) {
            continue;
        }
        // `most` cannot be 0 here, since empty bins were skipped. With 40 in the fullest bin, 3
        // rounds give 15 pixels; the smallest counts still get 1.
        const int h = std::max(1, int(std::lround(counts[i] / most * plot)));
        // The title gives the bin's edges: bin 4 with a width of 5 reads "20-25 s".
        bars += fmt::format("<rect class=\"mark\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#4a7a8c\"><title>{:g}-{:g} s: {:g} rounds</title></rect>\n",
                            left + int(i) * barWidth, top + plot - h, barWidth - 1, h, i * binWidth, (i + 1) * binWidth, counts[i]);
        ++points;
    }
    out += OpenChart("round-length", width, top + plot + 40, points,
                     fmt::format("Round length (median {:.1f} s, {:g} rounds)", Number(length, "median"), Number(length, "count")));
    out += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" class=\"axis\"/>\n", left, top + plot, width - 10, top + plot);
    const int step = counts.size() > 60 ? 30 : 5;
    // The loop includes counts.size(), so the right edge of the last bin gets a label when the
    // step falls on it.
    for (std::size_t i = 0; i <= counts.size(); i += step) {
        out += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{:g} s</text>\n", left + int(i) * barWidth,
                           top + plot + 16, i * binWidth);
    }
    out += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{:g}</text>\n", left - 4, top + 4, most);
    return out + bars + CloseChart(points);
}

// Kills and deaths per weapon, all maps: paired horizontal bars.
std::string WeaponChart(const json& summary)
{
    const json& weapons = summary["overall"]["weapons"];
    double most = 0.0;
    for (const auto& [name, w] : weapons.items()) {
        // One maximum over kills and deaths together, so that all bars share a scale and can be
        // compared with each other.
        most = std::max({most, Number(w, "kills"), Number(w, "deaths")});
    }
    const int left = 110, rowHeight = 34, plot = 360;
    const int height = std::max(80, int(weapons.size()) * rowHeight + 40);
    std::size_t points = 0;
    std::string bars;
    int row = 0;
    for (const auto& [name, w] : weapons.items()) {
        // Each row is 34 pixels high and holds two bars of 13, the second one 14 below the first.
        const int y = 20 + row++ * rowHeight;
        bars += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", left - 6, y + 14, Escape(name));
        const double kills = Number(w, "kills"), deaths = Number(w, "deaths");
        for (int k = 0; k < 2; ++k) {
            const double n = k == 0 ? kills : deaths;
            // With a maximum of 120, 90 kills give 270 of the 360 pixels. When no weapon has any
            // count, the bars stay at 1 pixel and the division by 0 is avoided.
            const int length = most > 0 ? std::max(1, int(std::lround(n / most * plot))) : 1;
            bars += fmt::format("<rect class=\"mark\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"13\" fill=\"{}\"><title>{} {}: {:g} ({:.0f} % hit rate)</title></rect>\n",
                                left, y + k * 14, length, k == 0 ? "#c0603a" : "#6b6b9a", Escape(name),
                                k == 0 ? "kills" : "deaths", n, Number(w, "hitRate") * 100.0);
        }
        // Adds 1 for a weapon with any kills or deaths and 0 for one that has neither.
        points += kills + deaths > 0;
    }
    std::string out = OpenChart("weapons", left + plot + 120, height, points, "Kills (upper bar) and deaths (lower bar) per weapon");
    return out + bars + CloseChart(points);
}

// Deaths binned in cells of HeatCell metres, stuck positions as crosses, over the outline.
std::string HeatMap(const std::string& map, const json& tally, const MapOutline* outline, std::size_t index)
{
    const json& deaths = tally["deaths"];
    const json& stuck = tally["stuck"];
    // These bounds hold when there is neither an outline nor a position; the margin added below
    // then makes them -12 to 12.
    double minX = -10, maxX = 10, minZ = -10, maxZ = 10;
    if (outline && !outline->boxes.empty()) {
        minX = outline->minX, maxX = outline->maxX, minZ = outline->minZ, maxZ = outline->maxZ;
    } else {
        bool first = true;
        for (const json* list : {&deaths, &stuck}) {
            for (const json& p : *list) {
                // In both lists the world x is at index 1 and the world z at index 3. Stuck
                // entries have their seed at index 0.
                const double x = p[1].get<double>(), z = p[3].get<double>();
                minX = first ? x : std::min(minX, x), maxX = first ? x : std::max(maxX, x);
                minZ = first ? z : std::min(minZ, z), maxZ = first ? z : std::max(maxZ, z);
                first = false;
            }
        }
        minX -= 2, maxX += 2, minZ -= 2, maxZ += 2;
    }
    // The longer side is fitted into 560 pixels, but a metre never takes more than 12: 80 m gives
    // a scale of 7, while 40 m would give 14 and is held at 12. The inner maximum of 1 keeps a
    // flat extent from dividing by 0.
    const double scale = std::min(12.0, 560.0 / std::max(1.0, std::max(maxX - minX, maxZ - minZ)));
    // The extra 20 pixels are the margin of 10 on each side that px and py start from.
    const int width = int((maxX - minX) * scale) + 20, height = int((maxZ - minZ) * scale) + 20;
    // North (+z) up: the SVG's y runs down.
    const auto px = [&](double x) { return 10.0 + (x - minX) * scale; };
    // Measured from maxZ, so the largest z comes out at the top edge.
    const auto py = [&](double z) { return 10.0 + (maxZ - z) * scale; };
    std::string body;
    if (outline) {
        std::vector<const OutlineBox*> boxes;
        for (const OutlineBox& b : outline->boxes) boxes.push_back(&b);
        // SVG paints in document order, so the lowest boxes go first and higher ones cover them.
        // The pointers are sorted because the outline is const.
        std::sort(boxes.begin(), boxes.end(), [](const OutlineBox* a, const OutlineBox* b) { return a->top < b->top; });
        for (const OutlineBox* b : boxes) {
            std::string pts;
            for (const auto& [x, z] : b->corners) pts += fmt::format("{:.1f},{:.1f} ", px(x), py(z));
            // Higher boxes darker: floors pale, walls and roofs solid.
            const int shade = std::clamp(int(225 - b->top * 18), 90, 230);
            // The shade falls by 18 for each metre of height: a top at 0 m gives 225, at 3 m 171,
            // and from 7.5 m up it stays at 90.
            body += fmt::format("<polygon points=\"{0}\" fill=\"rgb({1},{1},{1})\" stroke=\"#777\" stroke-width=\"0.5\"/>\n", pts, shade);
        }
    }
    std::map<std::pair<long, long>, int> cells;
    for (const json& p : deaths) {
        // floor and not a plain cast, which rounds towards 0: x = -0.4 belongs to cell -1 and
        // would otherwise share cell 0 with 0.4.
        ++cells[{long(std::floor(p[1].get<double>() / HeatCell)), long(std::floor(p[3].get<double>() / HeatCell))}];
    }
    // Starts at 1 so that it can always be divided by.
    int most = 1;
    for (const auto& [cell, n] : cells) most = std::max(most, n);
    for (const auto& [cell, n] : cells) {
        // A rect is placed by its upper left corner, and up is +z, so the cell's far z edge is
        // needed: deaths at z = 3.4 are in cell 3, drawn down from z = 4.
        const double x = cell.first * HeatCell, z = (cell.second + 1) * HeatCell;
        // The opacity starts at 0.25 to keep a single death visible: with 4 in the fullest cell, 1
        // death gives 0.44 and 4 give 1.00.
        body += fmt::format("<rect class=\"mark\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#e02010\" fill-opacity=\"{:.2f}\"><title>{} deaths</title></rect>\n",
                            px(x), py(z), HeatCell * scale, HeatCell * scale, 0.25 + 0.75 * n / most, n);
    }
    // The squares bots were found stuck in most often, outlined, with the share of matches.
    const json stuckCells = tally.contains("stuckCells") ? tally["stuckCells"] : json::object();
    const double cellSize = Number(stuckCells, "cellSize");
    for (const json& c : stuckCells.value("top", json::array())) {
        // x and z are the middle of the square, so half a cell leads to its upper left corner: x =
        // 12 with cells of 4 m starts at 10.
        body += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" stroke=\"#1060ff\" "
                            "stroke-dasharray=\"3 2\"><title>stuck in {} of {} matches ({:.1f} %)</title></rect>\n",
                            px(Number(c, "x") - cellSize / 2), py(Number(c, "z") + cellSize / 2), cellSize * scale, cellSize * scale,
                            c["matches"].get<std::uint64_t>(), tally["matches"].get<std::uint64_t>(), Number(c, "share") * 100.0);
    }
    for (const json& p : stuck) {
        const double x = px(p[1].get<double>()), y = py(p[3].get<double>());
        // Two strokes in a square of 8 pixels, moved by 4 so that they cross at the position. The
        // size does not change with the map's scale.
        body += fmt::format("<path class=\"mark\" d=\"M{:.1f} {:.1f} l8 8 m0 -8 l-8 8\" stroke=\"#1060ff\" stroke-width=\"2.5\"><title>stuck (seed {})</title></path>\n",
                            x - 4, y - 4, p[0].get<std::uint64_t>());
    }
    // A 10 m scale bar in the lower left corner.
    body += fmt::format("<path d=\"M{0:.1f} {1:.1f} h{2:.1f}\" stroke=\"#222\" stroke-width=\"2\"/>"
                        "<text x=\"{0:.1f}\" y=\"{3:.1f}\">10 m</text>\n",
                        16.0, height - 14.0, 10.0 * scale, height - 18.0);
    // Counts positions and not drawn cells, so ten deaths in one cell are ten points with a single
    // mark.
    const std::size_t points = deaths.size() + stuck.size();
    std::string out = OpenChart(fmt::format("heat-map-{}", index), width, height, points,
                                fmt::format("{}: {} deaths (red, by {:g} m cell) and {} stuck positions (blue crosses; the squares "
                                            "they recur in most outlined), north up",
                                            map, deaths.size(), HeatCell, stuck.size()));
    return out + body + CloseChart(points);
}

std::string FiguresTable(const json& summary)
{
    std::string out = "<table><tr><th>Map</th><th>Matches</th><th>Wins</th><th>Draws</th><th>Rounds</th>"
                      "<th>Time-outs</th><th>Median round</th><th>Damage per round</th><th>Friendly fire</th>"
                      "<th>Sight to kill (median)</th><th>Stuck</th></tr>\n";
    // Adds one table row to `out`. The maps and the overall tally both go through it, so they need
    // the same keys.
    const auto row = [&](const std::string& name, const json& t) {
        std::string wins;
        for (const auto& [team, n] : t["wins"].items()) {
            // The separator is left out before the first team, which gives "Blue 3, Red 5"; with
            // no teams at all the cell shows "-".
            wins += fmt::format("{}{} {}", wins.empty() ? "" : ", ", Escape(team), n.get<std::uint64_t>());
        }
        const json& rounds = t["rounds"];
        out += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{} ({:.0f} %)</td><td>{:.1f} s</td>"
                           "<td>{:.0f}</td><td>{}</td><td>{:.2f} s</td><td>{}</td></tr>\n",
                           Escape(name), t["matches"].get<std::uint64_t>(), wins.empty() ? "-" : wins,
                           t["draws"].get<std::uint64_t>(), rounds["count"].get<std::uint64_t>(),
                           rounds["timeOut"].get<std::uint64_t>(), Number(rounds, "timeOutRate") * 100.0,
                           Number(rounds["length"], "median"), Number(t["damage"]["perRound"], "mean"),
                           t["damage"]["friendlyFire"].get<std::uint64_t>(), Number(t["firstSightToKill"], "median"),
                           t["stuck"].size());
    };
    for (const auto& [name, tally] : summary["maps"].items()) row(name, tally);
    row("All maps", summary["overall"]);
    return out + "</table>\n";
}

// The squares of every map that bots were found stuck in, in the most matches first.
std::string StuckTable(const json& summary)
{
    // value returns a copy, which the const reference keeps alive until the function ends.
    const json& cells = summary["overall"].value("stuckCells", json::object());
    const json top = cells.value("top", json::array());
    if (top.empty()) {
        return "<p>No bot was found stuck.</p>\n";
    }
    std::string out = fmt::format("<p>Squares of {:g} m; the share is of the matches played on the map.</p>\n"
                                  "<table><tr><th>Map</th><th>x</th><th>z</th><th>Matches</th><th>Share</th><th>Stuck bots</th></tr>\n",
                                  Number(cells, "cellSize"));
    // The rows keep the order of the summary's list; nothing is sorted here.
    for (const json& c : top) {
        out += fmt::format("<tr><td>{}</td><td>{:.0f}</td><td>{:.0f}</td><td>{}</td><td>{:.1f} %</td><td>{}</td></tr>\n",
                           Escape(c.value("map", "")), Number(c, "x"), Number(c, "z"), c["matches"].get<std::uint64_t>(),
                           Number(c, "share") * 100.0, c["stuck"].get<std::uint64_t>());
    }
    return out + "</table>\n";
}

std::string CrashList(const json& summary)
{
    const json& crashes = summary["crashes"];
    // An empty list gets a sentence instead of a table with only its header.
    if (crashes.empty()) {
        return "<p>No match process failed.</p>\n";
    }
    std::string out = "<table><tr><th>Seed</th><th>Kind</th><th>Code</th><th>Reason</th></tr>\n";
    for (const json& c : crashes) {
        // Kind and reason are text and have to be escaped; seed and code are read as numbers.
        out += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", c["seed"].get<std::uint64_t>(),
                           Escape(c["kind"].get<std::string>()), c["code"].get<int>(), Escape(c["reason"].get<std::string>()));
    }
    return out + "</table>\n";
}

// Marks every chart that drew nothing although it has data; the result lands on <body>.
// Counts the charts with data whose marks have a size once laid out; the result lands on <body>.
constexpr const char* CheckScript = R"(<script>
window.addEventListener('error', function (e) { document.body.dataset.errors = (document.body.dataset.errors || '') + e.message + ';'; });
window.addEventListener('load', function () {
  var charts = document.querySelectorAll('svg.chart'), withData = 0, drawn = 0;
  charts.forEach(function (svg) {
    if (Number(svg.dataset.points) === 0) return;
    withData++;
    var ok = false;
    svg.querySelectorAll('.mark').forEach(function (m) { var b = m.getBBox(); if (b.width > 0 && b.height > 0) ok = true; });
    if (ok) drawn++; else svg.classList.add('undrawn');
  });
  document.body.dataset.charts = String(charts.length);
  document.body.dataset.chartsDrawn = drawn + '/' + withData;
});
</script>
)";

} // namespace

std::string BuildReport(const json& summary, const std::map<std::string, MapOutline>& outlines)
{
    const json& options = summary["options"];
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Fivefold match simulation</title>\n"
                      "<style>body{font-family:sans-serif;margin:24px;color:#222}figure{margin:18px 0}"
                      "figcaption{font-weight:bold;margin-bottom:6px}svg{background:#fafafa;border:1px solid #ddd}"
                      "svg text{font-size:11px;fill:#333}.grid{stroke:#e2e2e2}.axis{stroke:#888}.empty{font-size:14px;fill:#999}"
                      "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
                      "th{background:#f0f0f0}td:first-child{text-align:left}</style>\n</head>\n<body>\n";
    out += "<h1>Fivefold match simulation</h1>\n";
    // dump gives JSON full of double quotes, so it is escaped like any other text.
    out += fmt::format("<p>{} matches played of {} seeds; options: <code>{}</code>.</p>\n",
                       summary["matchesPlayed"].get<std::uint64_t>(), summary["seeds"].size(), Escape(options.dump()));
    out += FiguresTable(summary);
    out += WinRateChart(summary);
    out += RoundLengthChart(summary);
    out += WeaponChart(summary);
    std::size_t index = 0;
    for (const auto& [name, tally] : summary["maps"].items()) {
        // Outlines are looked up by the map's name in the summary. A map without one is still
        // drawn, with bounds taken from its own positions.
        const auto it = outlines.find(name);
        // The running index makes the chart ids unique: heat-map-0, heat-map-1 and so on.
        out += HeatMap(name, tally, it == outlines.end() ? nullptr : &it->second, index++);
    }
    out += "<h2>Where bots get stuck</h2>\n" + StuckTable(summary);
    out += "<h2>Failed match processes</h2>\n" + CrashList(summary);
    const json& memory = summary["peakMemoryKb"];
    // The figures are in KiB, so 524288 is shown as 512.0 MiB. The growth is a ratio and is not
    // converted.
    out += fmt::format("<p>Peak memory of a match process: {:.1f} MiB at most, {:.1f} MiB on average (last tenth of the seeds "
                       "against the first: {:.2f}); of the simulator: {:.1f} MiB. Allocations in steady play: {:.0f} per match on "
                       "average, {} at most.</p>\n",
                       Number(memory, "max") / 1024.0, Number(memory, "mean") / 1024.0, Number(memory, "growth"),
                       Number(memory, "simulator") / 1024.0,
                       Number(summary["overall"]["allocationsSteadyPlay"], "mean"),
                       summary["overall"]["allocationsSteadyPlay"]["max"].get<std::uint64_t>());
    // The script waits for the load event, as getBBox needs a page that has been laid out. With
    // six charts, one of them without data and the others drawn, the body gets data-charts "6" and
    // data-charts-drawn "5/5".
    out += CheckScript;
    return out + "</body></html>\n";
}

} // namespace Sim
