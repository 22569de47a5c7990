#pragma once
// The HTML report beside a summary: one file with inline SVG charts and no network use, so it
// opens in any browser, also from a CI artifact. Charts: win rate per team and map, the round
// length histogram, kills and deaths per weapon, and per map a heat map of deaths with the stuck
// positions, over the map's top-down outline.
//
// Each chart is an <svg class="chart" data-points="N"> with N the data it draws (0: the chart
// says there is nothing yet). A small inline script checks, once the page is laid out, that
// every chart with data drew marks of some size, and writes the outcome on <body>:
// data-charts="all charts", data-charts-drawn="drawn/with data", and any script error on
// data-errors, so that a headless browser can check the page.
#include "MapOutline.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace Sim {

// `outlines` by map title; a map without one gets its heat map on a bare grid.
std::string BuildReport(const nlohmann::json& summary, const std::map<std::string, MapOutline>& outlines);

} // namespace Sim
