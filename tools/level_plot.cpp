/*
 * Turns two series of window peaks into one SVG text with a level panel above a gain panel on a
 * shared time axis. levelPlotSvg first derives the ranges from the data, then sets up small
 * mappings from window and decibel to coordinates, and only then appends elements. Their order is
 * the paint order: background, grids, curves, frames, legend. Outside text passes through
 * escapeXml, and numbers through format or label. No state is kept between calls.
 */
#include "level_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level_meter.h"

namespace korvane {
namespace {

constexpr double kWidth = 960, kHeight = 600;
constexpr double kLeft = 78, kRight = 24;
// y grows downwards: the level panel spans 70 to 370 and the gain panel 420 to 550. The gap
// between them holds the note on window length.
constexpr double kLevelTop = 70, kLevelHeight = 300;
constexpr double kGainTop = 420, kGainHeight = 130;
// 960 - 78 - 24 = 858; the left margin is wider to make room for the tick labels.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kLowestFloor = -96.0;  // the level panel never reaches below this
constexpr double kGainFloor = -90.0;    // below this the gain change is not drawn

// The length of the well-formed UTF-8 character at text[i] that XML can
// hold, or 0.
size_t xmlCharacterLength(const std::string& text, size_t i) {
    // Reads past the end give 0, which is no continuation byte, so a character cut off at the end
    // of the text is rejected without a bounds test at each step.
    auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = byte(i);
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    // Lead bytes and the range of the byte after them (no overlong forms,
    // no surrogates, nothing above U+10FFFF).
    size_t length;
    // The usual range of a second byte; four of the lead bytes below narrow it.
    unsigned low = 0x80, high = 0xBF;
    // C0 and C1 are left out, since they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Only the second byte has a special range; the third and fourth take any continuation byte.
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    if (lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return length;
}

// Markup characters escaped, and whatever an XML document cannot hold
// (bytes that are not UTF-8, control characters) replaced by U+FFFD: a
// file name may be any bytes.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = xmlCharacterLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a good character right after a bad byte survives: C3
            // followed by A gives U+FFFD and then A.
            ++i;
            continue;
        }
        // The first byte is enough to decide: lead bytes of longer characters are 0xC2 or more and
        // cannot equal a markup character, so they reach the default, which copies the whole
        // character.
        switch (text[i]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

// Takes doubles only, so each placeholder must be a floating-point one; surplus arguments are
// ignored. Text beyond 255 bytes would be cut, which is why strings of open length are appended
// outside it.
std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// The smallest step from the list that gives at most maxTicks intervals.
double tickStep(double span, const std::vector<double>& steps, double maxTicks) {
    // The list must ascend. A span of 60 with at most 10 intervals passes over 5 (12 intervals)
    // and takes 10 (6 intervals).
    for (double s : steps)
        if (span / s <= maxTicks) return s;
    // Past the list, a multiple of its last step: 100000 s with steps up to 3600 gives 3 * 3600 =
    // 10800 s.
    return steps.back() * std::ceil(span / (steps.back() * maxTicks));
}

// Whole numbers print without decimals, with a tolerance for rounding errors, so 6 stays 6 while
// 0.5 keeps its fraction.
std::string label(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::string levelPlotSvg(const LevelPlotData& data) {
    // Both series are read with one index, so the shorter one sets the length.
    const size_t windows = std::min(data.inputPeaks.size(), data.outputPeaks.size());
    const double seconds = static_cast<double>(windows) * data.windowFrames / data.sampleRate;
    // Without windows the axis shows one second, which avoids dividing by zero.
    const double span = seconds > 0 ? seconds : 1.0;
    auto xOf = [&](size_t w) {  // centre of window w
        return kLeft + (static_cast<double>(w) + 0.5) * data.windowFrames / data.sampleRate / span * kPlotWidth;
    };

    // Level panel range: -60 dBFS up to 0, or the next 6 dB above the peak.
    double top = 0.0;
    for (size_t w = 0; w < windows; ++w)
        top = std::max(top, std::max(toDbfs(data.inputPeaks[w]), toDbfs(data.outputPeaks[w])));
    // A peak of +2.3 dBFS gives 6. The cap of 48 keeps extreme peaks from flattening the rest.
    top = std::min(std::ceil(top / 6.0) * 6.0, 48.0);
    // Bottom: a little below the quietest window, at least 24 dB under the top.
    double lowest = top;
    for (size_t w = 0; w < windows; ++w)
        lowest = std::min(lowest, std::min(toDbfs(data.inputPeaks[w]), toDbfs(data.outputPeaks[w])));
    // With a quietest window of -31 dBFS, -34 rounds down to -36. Digital silence is -infinity and
    // ends at -96. The clamp's bounds stay in order because top is at least 0, so top - 24 is at
    // least -24.
    const double levelFloor = std::clamp(std::floor((lowest - 3.0) / 12.0) * 12.0, kLowestFloor, top - 24.0);
    const double levelStep = top - levelFloor <= 48.0 ? 6.0 : 12.0;
    auto yLevel = [&](double db) {
        // Silence is -infinity, so without the clamp the coordinate would not be finite; it is
        // drawn on the panel's floor.
        db = std::clamp(db, levelFloor, top);
        return kLevelTop + (top - db) / (top - levelFloor) * kLevelHeight;
    };

    // Gain change in dB, where the input is loud enough to tell.
    std::vector<double> change(windows, NAN);
    // Starting at -1 and 1 keeps 0 dB in view and the range at least 2 dB wide, so yGain cannot
    // divide by zero.
    double lo = -1.0, hi = 1.0;
    for (size_t w = 0; w < windows; ++w) {
        const double in = toDbfs(data.inputPeaks[w]), out = toDbfs(data.outputPeaks[w]);
        // A window too quiet on either side stays NaN, which later breaks the curve. Silence fails
        // the test as well, so infinities are not subtracted.
        if (in > kGainFloor && out > kGainFloor) {
            change[w] = out - in;
            lo = std::min(lo, change[w]);
            hi = std::max(hi, change[w]);
        }
    }
    // Rounded outwards to whole decibels: changes from -7.4 to 0.2 give a panel from -8 to 1.
    lo = std::max(std::floor(lo), -48.0);
    hi = std::min(std::ceil(hi), 48.0);
    auto yGain = [&](double db) {
        db = std::clamp(db, lo, hi);
        return kGainTop + (hi - db) / (hi - lo) * kGainHeight;
    };

    std::string s;
    s += format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
        "font-family=\"sans-serif\" font-size=\"12\">\n",
        kWidth, kHeight, kWidth, kHeight);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + label(kLeft) + "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" + escapeXml(data.title) +
         "</text>\n";
    s += "<text x=\"" + label(kLeft) + "\" y=\"44\" fill=\"#444\">" + escapeXml(data.subtitle) + "</text>\n";

    // Time grid and labels, shared by both panels.
    const double tStep = tickStep(span, {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600}, 10);
    // The small tolerance keeps a line that belongs at the very end when repeated addition has
    // overshot slightly.
    for (double t = 0; t <= span + 1e-9; t += tStep) {
        const double x = kLeft + t / span * kPlotWidth;
        s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e3e3e3\"/>\n", x, kLevelTop, x,
                    kLevelTop + kLevelHeight);
        s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e3e3e3\"/>\n", x, kGainTop, x,
                    kGainTop + kGainHeight);
        // Rounding to milliseconds keeps the error of that addition out of the label.
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x, kGainTop + kGainHeight + 16) +
             label(std::round(t * 1000) / 1000) + "</text>\n";
    }
    s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">time (s)</text>\n", kLeft + kPlotWidth / 2,
                kHeight - 12);

    // Level grid.
    for (double db = top; db >= levelFloor - 1e-9; db -= levelStep) {
        const double y = yLevel(db);
        s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e3e3e3\"/>\n", kLeft, y,
                    kLeft + kPlotWidth, y);
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kLeft - 6, y + 4) + label(db) + "</text>\n";
    }
    s += format(
        "<text transform=\"translate(18 %.1f) rotate(-90)\" text-anchor=\"middle\">level (dBFS, short-term "
        "peak)</text>\n",
        kLevelTop + kLevelHeight / 2);

    // Gain grid, with 0 dB marked.
    const double gStep = tickStep(hi - lo, {1, 2, 3, 6, 12, 24}, 5);
    // Starts at the first multiple of the step at or above lo, so 0 dB is one of the lines. From
    // -8 to 1 the step is 2, giving -8, -6 and so on up to 0.
    for (double db = std::ceil(lo / gStep) * gStep; db <= hi + 1e-9; db += gStep) {
        const double y = yGain(db);
        s +=
            format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"", kLeft, y, kLeft + kPlotWidth, y) +
            (std::fabs(db) < 1e-9 ? "#999" : "#e3e3e3") + "\"/>\n";
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kLeft - 6, y + 4) + label(db) + "</text>\n";
    }
    s += format("<text transform=\"translate(18 %.1f) rotate(-90)\" text-anchor=\"middle\">gain change (dB)</text>\n",
                kGainTop + kGainHeight / 2);

    // Curves.
    auto levelLine = [&](const std::vector<float>& peaks, const char* colour, const char* width) {
        std::string points;
        // Bounded by windows, not by the length of peaks, which may be greater.
        for (size_t w = 0; w < windows; ++w) points += format("%.1f,%.1f ", xOf(w), yLevel(toDbfs(peaks[w])));
        return std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"" + width +
               "\" stroke-linejoin=\"round\" points=\"" + points + "\"/>\n";
    };
    s += levelLine(data.inputPeaks, "#7a9cc6", "1.2");
    s += levelLine(data.outputPeaks, "#e0701e", "1.2");
    std::string points;
    // Ends the current stretch of the gain curve as a line of its own. With no points collected it
    // adds nothing, so several gaps in a row leave no empty elements.
    auto flushGain = [&] {
        if (!points.empty())
            s += "<polyline fill=\"none\" stroke=\"#2a8a3e\" stroke-width=\"1.4\" stroke-linejoin=\"round\" points=\"" +
                 points + "\"/>\n";
        points.clear();
    };
    for (size_t w = 0; w < windows; ++w) {
        if (std::isnan(change[w])) {
            flushGain();
            continue;
        }
        points += format("%.1f,%.1f ", xOf(w), yGain(change[w]));
    }
    // Writes the stretch that reaches the last window, which no gap has ended.
    flushGain();
    if (windows == 0)
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#888\">no audio</text>\n",
                    kLeft + kPlotWidth / 2, kLevelTop + kLevelHeight / 2);

    // Frames and legend.
    s += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#444\"/>\n", kLeft,
                kLevelTop, kPlotWidth, kLevelHeight);
    s += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#444\"/>\n", kLeft,
                kGainTop, kPlotWidth, kGainHeight);
    // The box starts at 78 + 858 - 300 = 636 and is 292 wide, so it ends 8 short of the panel's
    // right edge. Coming after the curves, it lies over them, slightly see-through.
    const double lx = kLeft + kPlotWidth - 300, ly = kLevelTop + 10;
    s += format(
        "<rect x=\"%.1f\" y=\"%.1f\" width=\"292\" height=\"24\" fill=\"white\" fill-opacity=\"0.85\" "
        "stroke=\"#bbb\"/>\n",
        lx, ly);
    s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#7a9cc6\" stroke-width=\"3\"/>\n",
                lx + 10, ly + 12, lx + 34, ly + 12);
    s += format("<text x=\"%.1f\" y=\"%.1f\">input</text>\n", lx + 40, ly + 16);
    s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e0701e\" stroke-width=\"3\"/>\n",
                lx + 90, ly + 12, lx + 114, ly + 12);
    s += format("<text x=\"%.1f\" y=\"%.1f\">output</text>\n", lx + 120, ly + 16);
    s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#2a8a3e\" stroke-width=\"3\"/>\n",
                lx + 176, ly + 12, lx + 200, ly + 12);
    s += format("<text x=\"%.1f\" y=\"%.1f\">out − in (dB)</text>\n", lx + 206, ly + 16);
    // The window length in milliseconds: 480 frames at 48000 Hz give 10.
    s += format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#666\" font-size=\"11\" text-anchor=\"end\">", kLeft + kPlotWidth,
                kLevelTop + kLevelHeight + 16) +
         format("peak per %.0f ms window", data.windowFrames / data.sampleRate * 1000.0) + "</text>\n";
    s += "</svg>\n";
    return s;
}

}  // namespace korvane
