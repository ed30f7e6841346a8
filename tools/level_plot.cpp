/*
 * Draws two stacked panels over one time axis: the levels of input and output, and the gain change
 * between them. The value ranges are worked out first, since every grid line, label and curve is
 * placed through the two panels built from them. All windows share one time mapping, and the SVG
 * text is appended piece by piece to a single string, grids before curves and frames after them.
 * Later pieces paint over earlier ones, so the order of the appends is the stacking order.
 */
#include "level_plot.h"

#include <algorithm>
#include <cmath>

#include "level_meter.h"
#include "svg_chart.h"

namespace korvane {
namespace {

constexpr double kWidth = 960, kHeight = 600;
constexpr double kLeft = 78, kRight = 24;
constexpr double kLevelTop = 70, kLevelHeight = 300;
constexpr double kGainTop = 420, kGainHeight = 130;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kLowestFloor = -96.0;  // the level panel never reaches below this
constexpr double kGainFloor = -90.0;    // below this the gain change is not drawn

}  // namespace

std::string levelPlotSvg(const LevelPlotData& data) {
    using namespace svg;
    // The shorter list decides, so indexing either list with w below this count stays in bounds.
    const size_t windows = std::min(data.inputPeaks.size(), data.outputPeaks.size());
    const double seconds = static_cast<double>(windows) * data.windowFrames / data.sampleRate;
    // With no windows a span of 1 second keeps the time axis from having zero width.
    const double span = seconds > 0 ? seconds : 1.0;
    auto timeOf = [&](size_t w) {  // centre of window w
        return (static_cast<double>(w) + 0.5) * data.windowFrames / data.sampleRate;
    };

    // Level panel range: -60 dBFS up to 0, or the next 6 dB above the peak.
    double top = 0.0;
    // Silent windows give -infinity here, which max ignores; starting at 0 keeps 0 dBFS in view. A
    // peak of +2.5 dBFS gives a top of 6.
    for (size_t w = 0; w < windows; ++w)
        top = std::max(top, std::max(toDbfs(data.inputPeaks[w]), toDbfs(data.outputPeaks[w])));
    top = std::min(std::ceil(top / 6.0) * 6.0, 48.0);
    // Bottom: a little below the quietest window, at least 24 dB under the top.
    double lowest = top;
    for (size_t w = 0; w < windows; ++w)
        lowest = std::min(lowest, std::min(toDbfs(data.inputPeaks[w]), toDbfs(data.outputPeaks[w])));
    // With a top of 0 and a quietest window of -31 dBFS, -34 / 12 rounds down to -3, so the floor
    // is -36. A silent window makes the quotient -infinity and clamp returns -96. As top is at
    // least 0, top - 24 stays above -96, which clamp needs for its bounds.
    const double levelFloor = std::clamp(std::floor((lowest - 3.0) / 12.0) * 12.0, kLowestFloor, top - 24.0);
    const double levelStep = top - levelFloor <= 48.0 ? 6.0 : 12.0;
    const Panel level{kLeft, kLevelTop, kPlotWidth, kLevelHeight, 0.0, span, levelFloor, top};

    // Gain change in dB, where the input is loud enough to tell.
    std::vector<double> change(windows, NAN);
    // Starting from -1 and 1 keeps 0 dB inside the panel and its height at 2 dB or more, even if
    // no window qualifies.
    double lo = -1.0, hi = 1.0;
    for (size_t w = 0; w < windows; ++w) {
        const double in = toDbfs(data.inputPeaks[w]), out = toDbfs(data.outputPeaks[w]);
        // Both sides must pass: a silent one is -infinity, and subtracting that would give an
        // infinite or NaN change. Windows left out keep their NAN, which breaks the curve below.
        if (in > kGainFloor && out > kGainFloor) {
            change[w] = out - in;
            lo = std::min(lo, change[w]);
            hi = std::max(hi, change[w]);
        }
    }
    lo = std::max(std::floor(lo), -48.0);
    hi = std::min(std::ceil(hi), 48.0);
    const Panel gain{kLeft, kGainTop, kPlotWidth, kGainHeight, 0.0, span, lo, hi};

    std::string s = documentStart(kWidth, kHeight, kLeft, data.title, data.subtitle);

    // Time grid and labels, shared by both panels.
    const double tStep = tickStep(span, {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600}, 10);
    // The 1e-9 lets the last line appear although repeated adding of a step such as 0.1 drifts
    // slightly; labels are rounded to milliseconds for the same reason.
    for (double t = 0; t <= span + 1e-9; t += tStep) {
        s += verticalGridLine(level, t);
        s += verticalGridLine(gain, t);
        s += xTickLabel(gain, std::round(t * 1000) / 1000, gain.bottom() + 16);
    }
    s += xAxisTitle(level, kHeight - 12, "time (s)");

    for (double db = top; db >= levelFloor - 1e-9; db -= levelStep) {
        s += horizontalGridLine(level, db);
        s += yTickLabel(level, db);
    }
    s += yAxisTitle(level, "level (dBFS, short-term peak)");

    // Gain grid, with 0 dB marked.
    const double gStep = tickStep(hi - lo, {1, 2, 3, 6, 12, 24}, 5);
    // Starting at a multiple of the step puts a line on 0 dB: with lo = -8 and a step of 3, the
    // lines are -6, -3, 0.
    for (double db = std::ceil(lo / gStep) * gStep; db <= hi + 1e-9; db += gStep) {
        s += horizontalGridLine(gain, db, std::fabs(db) < 1e-9);
        s += yTickLabel(gain, db);
    }
    s += yAxisTitle(gain, "gain change (dB)");

    // Curves; the gain change is broken where the input is too quiet to tell.
    const Stroke inStroke{"#7a9cc6", "1.2"}, outStroke{"#e0701e", "1.2"}, gainStroke{"#2a8a3e", "1.4"};
    auto levelLine = [&](const std::vector<float>& peaks, const Stroke& stroke) {
        std::string points;
        for (size_t w = 0; w < windows; ++w) points += point(level.x(timeOf(w)), level.y(toDbfs(peaks[w])));
        return polyline(points, stroke);
    };
    s += levelLine(data.inputPeaks, inStroke);
    s += levelLine(data.outputPeaks, outStroke);
    std::string points;
    // One pass beyond the last window flushes the final run of points. The end test comes first so
    // that change[windows] is never read.
    for (size_t w = 0; w <= windows; ++w) {
        if (w == windows || std::isnan(change[w])) {
            if (!points.empty()) s += polyline(points, gainStroke);
            points.clear();
            continue;
        }
        points += point(gain.x(timeOf(w)), gain.y(change[w]));
    }
    if (windows == 0)
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#888\">no audio</text>\n",
                    kLeft + kPlotWidth / 2, kLevelTop + kLevelHeight / 2);

    s += frame(level);
    s += frame(gain);
    s += legend(level.right() - 8, kLevelTop + 10,
                {{inStroke, "input"}, {outStroke, "output"}, {gainStroke, "out \u2212 in (dB)"}});
    s += note(level.right(), level.bottom() + 16,
              format("peak per %.0f ms window", data.windowFrames / data.sampleRate * 1000.0));
    s += documentEnd();
    return s;
}

}  // namespace korvane
