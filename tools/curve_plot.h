// An SVG picture of curves over one value axis: one or more panels stacked
// over a shared x axis, in the style of korvane-render's --plot (the same
// drawing code, svg_chart.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvane {

struct PlotCurve {
    std::string name;  // its legend text
    const char* colour;
    bool dashed = false;
    std::vector<std::pair<double, double>> points;  // (x, y) in the axes' units
};

// A shaded stretch of the x axis, with a caption.
struct PlotBand {
    double from, to;
    const char* fill;
    std::string caption;
};

struct PlotPanel {
    std::string yTitle;
    double yMin, yMax, yStep;
    double height;
    std::vector<PlotCurve> curves;
    std::vector<PlotBand> bands;
    enum class Legend { TopRight, BottomRight, TopLeft } legend = Legend::TopRight;  // where the curves leave room
};

struct CurvePlotData {
    std::string title, subtitle;
    std::string xTitle;
    double xMin, xMax, xStep;
    std::vector<PlotPanel> panels;  // top to bottom
    std::string note;               // small text under the first panel, right
};

// The complete SVG document.
std::string curvePlotSvg(const CurvePlotData& data);

}  // namespace korvane
