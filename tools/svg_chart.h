// The drawing code of every picture the tools make (korvane-render's --plot
// and the guide's pictures): an SVG document with a title, panels with value
// axes, grids, curves and a legend. The text is made with fixed formats only,
// so the same data always gives the same bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvane::svg {

// Markup escaped, and whatever an XML document cannot hold (bytes that are
// not UTF-8, control characters) replaced by U+FFFD: a title may be any bytes.
std::string escapeXml(const std::string& text);

// printf into a string, for up to four numbers.
std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0);

// A tick value as text: whole numbers without a fraction.
std::string label(double v);

// The smallest step from the list that gives at most maxTicks intervals.
double tickStep(double span, const std::vector<double>& steps, double maxTicks);

// A rectangle of the picture mapped to value ranges. x is not limited; y is
// held to the range, so a curve leaving it runs along the edge.
struct Panel {
    double left, top, width, height;
    double xMin, xMax, yMin, yMax;
    double x(double v) const { return left + (v - xMin) / (xMax - xMin) * width; }
    double y(double v) const;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The document's start: size, white ground, a bold title and a grey subtitle.
std::string documentStart(double width, double height, double textLeft, const std::string& title,
                          const std::string& subtitle);
std::string documentEnd();

// Grid lines across the panel, light grey, or darker for a line to notice.
std::string verticalGridLine(const Panel& p, double value);
std::string horizontalGridLine(const Panel& p, double value, bool marked = false);
// Tick labels under the panel (or under a lower one, at labelY) and left of it.
std::string xTickLabel(const Panel& p, double value, double labelY);
std::string yTickLabel(const Panel& p, double value);
// Axis titles: centred under the panel at y, and turned up left of it.
std::string xAxisTitle(const Panel& p, double y, const std::string& text);
std::string yAxisTitle(const Panel& p, const std::string& text);
// A shaded band across the panel between two x values, with a caption at its top.
std::string xBand(const Panel& p, double from, double to, const char* fill, const std::string& caption);

// A curve through points already in picture coordinates.
struct Stroke {
    const char* colour;
    const char* width;
    bool dashed = false;
};
std::string polyline(const std::string& points, const Stroke& stroke);
std::string point(double x, double y);  // "x,y " for polyline's list

// A curve through values, in the panel's coordinates.
std::string curve(const Panel& p, const std::vector<std::pair<double, double>>& values, const Stroke& stroke);

std::string frame(const Panel& p);

// A boxed legend in one row, its right edge at right: a short line of each
// stroke and its text.
struct LegendEntry {
    Stroke stroke;
    std::string text;
};
std::string legend(double right, double top, const std::vector<LegendEntry>& entries);
double legendWidth(const std::vector<LegendEntry>& entries);

// Grey small text, right-aligned at (x, y).
std::string note(double x, double y, const std::string& text);

}  // namespace korvane::svg
