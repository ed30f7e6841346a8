/*
 * Builds an SVG chart as one string, stacking panels from top to bottom over a shared x range. The
 * height is summed first because the document's opening needs it. Each panel then adds its parts
 * in painting order: SVG draws later elements over earlier ones, so bands and grid lie under the
 * curves.
 */
#include "curve_plot.h"

#include <cmath>

#include "svg_chart.h"

namespace korvane {
namespace {

constexpr double kWidth = 960;
constexpr double kLeft = 78, kRight = 24;
constexpr double kFirstTop = 70, kPanelGap = 50, kBottomRoom = 56;

}  // namespace

std::string curvePlotSvg(const CurvePlotData& data) {
    using namespace svg;
    // One gap is taken off because the loop adds one for the last panel too: two panels of 200
    // give 76 + 250 + 250 = 576.
    double height = kFirstTop + kBottomRoom - kPanelGap;
    for (const PlotPanel& p : data.panels) height += p.height + kPanelGap;
    std::string s = documentStart(kWidth, height, kLeft, data.title, data.subtitle);

    double top = kFirstTop;
    for (size_t i = 0; i < data.panels.size(); ++i) {
        const PlotPanel& panel = data.panels[i];
        const Panel p{kLeft, top, kWidth - kLeft - kRight, panel.height, data.xMin, data.xMax, panel.yMin, panel.yMax};
        const bool last = i + 1 == data.panels.size();
        for (const PlotBand& b : panel.bands) s += xBand(p, b.from, b.to, b.fill, b.caption);
        // Rounded because 0.3 / 0.1 comes out just under 3 and would lose the last tick. The range
        // should be a whole multiple of a positive step.
        const double xTicks = std::round((data.xMax - data.xMin) / data.xStep);
        for (double k = 0; k <= xTicks; ++k) {
            const double x = data.xMin + k * data.xStep;
            s += verticalGridLine(p, x);
            if (last) s += xTickLabel(p, x, p.bottom() + 16);
        }
        const double yTicks = std::round((panel.yMax - panel.yMin) / panel.yStep);
        for (double k = 0; k <= yTicks; ++k) {
            const double y = panel.yMin + k * panel.yStep;
            // The tolerance catches a zero line that arithmetic just misses: -0.3 + 3 * 0.1 is
            // about 5.6e-17.
            s += horizontalGridLine(p, y, std::fabs(y) < 1e-9);
            s += yTickLabel(p, y);
        }
        s += yAxisTitle(p, panel.yTitle);
        std::vector<LegendEntry> entries;
        for (const PlotCurve& c : panel.curves) {
            const Stroke stroke{c.colour, "1.6", c.dashed};
            s += curve(p, c.points, stroke);
            if (!c.name.empty()) entries.push_back({stroke, c.name});
        }
        s += frame(p);
        if (!entries.empty()) {
            using Place = PlotPanel::Legend;
            // The legend is placed by its right edge, so a left one adds its own width.
            const double right = panel.legend == Place::TopLeft ? p.left + 8 + legendWidth(entries) : p.right() - 8;
            s += legend(right, panel.legend == Place::BottomRight ? p.bottom() - 34 : p.top + 10, entries);
        }
        if (i == 0 && !data.note.empty()) s += note(p.right(), p.top - 8, data.note);
        if (last) s += xAxisTitle(p, height - 12, data.xTitle);
        top += panel.height + kPanelGap;
    }
    s += documentEnd();
    return s;
}

}  // namespace korvane
