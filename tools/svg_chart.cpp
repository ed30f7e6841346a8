/*
 * Builds an SVG chart as text: functions return fragments, and the caller joins them between
 * documentStart() and documentEnd(). Data values become positions through a Panel, and titles,
 * captions and legend texts pass through escapeXml(). Nothing is kept between calls. SVG paints in
 * document order, so the order of joining decides what covers what.
 */
#include "svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvane::svg {
namespace {

// The length of the well-formed UTF-8 character at text[i] that XML can
// hold, or 0.
size_t xmlCharacterLength(const std::string& text, size_t i) {
    // Past the end this gives 0, which is no continuation byte, so a character cut off by the end
    // of the text is rejected without reading beyond it.
    auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = byte(i);
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    // Lead bytes and the range of the byte after them (no overlong forms,
    // no surrogates, nothing above U+10FFFF).
    size_t length;
    // These bounds hold for the second byte only. After lead 0xE0, for instance, 0x80 would make
    // an overlong form, so low rises to 0xA0.
    unsigned low = 0x80, high = 0xBF;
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
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    if (lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return length;
}

// Characters, not bytes, for the legend's width.
double characters(const std::string& text) {
    double n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string lineElement(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" ", x1, y1, x2, y2) + attributes + "/>\n";
}

}  // namespace

// Each byte that starts no valid character becomes one U+FFFD, and scanning resumes at the next
// byte: 0xE2 0x82 followed by 'a' gives two of them, then 'a'. Single quotes stay, so attribute
// values need double quotes.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = xmlCharacterLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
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

// printf ignores surplus arguments, so fmt may use fewer than four numbers, all as floating-point
// conversions. Output beyond 255 characters is cut off, so text of open length is appended
// outside.
std::string format(const char* fmt, double a, double b, double c, double d) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// Whole numbers avoid %g, which would print 1000000 as 1e+06; others get six significant digits,
// so 0.1 + 0.2 shows as 0.3.
std::string label(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Takes the first step that gives at most maxTicks intervals, so steps must be ascending and not
// empty. Otherwise a multiple of the last is used: span 100, steps 1, 2, 5, 10 and maxTicks 8 give
// 10 * ceil(100 / 80) = 20.
double tickStep(double span, const std::vector<double>& steps, double maxTicks) {
    for (double s : steps)
        if (span / s <= maxTicks) return s;
    return steps.back() * std::ceil(span / (steps.back() * maxTicks));
}

// SVG's y grows downwards, so yMax lands at top. With top 60, height 200 and a range of -60 to 0,
// -15 maps to 60 + 15 / 60 * 200 = 110, and 6 is clamped to 0, at 60. yMin must be below yMax.
double Panel::y(double v) const {
    v = std::clamp(v, yMin, yMax);
    return top + (yMax - v) / (yMax - yMin) * height;
}

std::string documentStart(double width, double height, double textLeft, const std::string& title,
                          const std::string& subtitle) {
    std::string s = format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
        "font-family=\"sans-serif\" font-size=\"12\">\n",
        width, height, width, height);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + label(textLeft) + "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" + escapeXml(title) +
         "</text>\n";
    s += "<text x=\"" + label(textLeft) + "\" y=\"44\" fill=\"#444\">" + escapeXml(subtitle) + "</text>\n";
    return s;
}

std::string documentEnd() { return "</svg>\n"; }

std::string verticalGridLine(const Panel& p, double value) {
    return lineElement(p.x(value), p.top, p.x(value), p.bottom(), "stroke=\"#e3e3e3\"");
}

std::string horizontalGridLine(const Panel& p, double value, bool marked) {
    return lineElement(p.left, p.y(value), p.right(), p.y(value),
                       std::string("stroke=\"") + (marked ? "#999" : "#e3e3e3") + "\"");
}

std::string xTickLabel(const Panel& p, double value, double labelY) {
    return format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", p.x(value), labelY) + label(value) +
           "</text>\n";
}

std::string yTickLabel(const Panel& p, double value) {
    return format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", p.left - 6, p.y(value) + 4) + label(value) +
           "</text>\n";
}

std::string xAxisTitle(const Panel& p, double y, const std::string& text) {
    return format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", p.left + p.width / 2, y) + escapeXml(text) +
           "</text>\n";
}

std::string yAxisTitle(const Panel& p, const std::string& text) {
    // The text turns about the translated point and reads upwards. The 18 is measured from the
    // image's edge, not the panel's.
    return format("<text transform=\"translate(18 %.1f) rotate(-90)\" text-anchor=\"middle\">", p.top + p.height / 2) +
           escapeXml(text) + "</text>\n";
}

// The band is filled, so it belongs before the grid and curves it should lie behind. from must not
// map to the right of to, as SVG allows no negative width.
std::string xBand(const Panel& p, double from, double to, const char* fill, const std::string& caption) {
    std::string s = format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" ", p.x(from), p.top,
                           p.x(to) - p.x(from), p.height) +
                    "fill=\"" + fill + "\"/>\n";
    s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#555\">", (p.x(from) + p.x(to)) / 2,
                p.top + 16) +
         escapeXml(caption) + "</text>\n";
    return s;
}

std::string point(double x, double y) { return format("%.1f,%.1f ", x, y); }

// The pieces after colour and width start with the quote that closes the attribute before them, so
// the dash part can be left out without breaking the markup.
std::string polyline(const std::string& points, const Stroke& stroke) {
    return std::string("<polyline fill=\"none\" stroke=\"") + stroke.colour + "\" stroke-width=\"" + stroke.width +
           (stroke.dashed ? "\" stroke-dasharray=\"6 4" : "") + "\" stroke-linejoin=\"round\" points=\"" + points +
           "\"/>\n";
}

// Panel::y clamps, so values beyond the range run along the panel's edge instead of leaving it.
std::string curve(const Panel& p, const std::vector<std::pair<double, double>>& values, const Stroke& stroke) {
    std::string points;
    for (const auto& [x, y] : values) points += point(p.x(x), p.y(y));
    return polyline(points, stroke);
}

std::string frame(const Panel& p) {
    return format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#444\"/>\n",
                  p.left, p.top, p.width, p.height);
}

namespace {
// Shared by legendWidth() and legend(), which must advance alike or the box no longer fits its
// contents. kCharacter is an estimate, as no font is measured here.
constexpr double kCharacter = 6.6, kSample = 24, kGap = 6, kSpacing = 16, kPad = 10;
}

// The last entry needs no spacing after it. One entry of four characters takes 10 + 24 + 6 + 27
// (26.4 rounded up) + 16, then + 10 - 16, which gives 77.
double legendWidth(const std::vector<LegendEntry>& entries) {
    double width = kPad;
    for (const LegendEntry& e : entries)
        width += kSample + kGap + std::ceil(characters(e.text) * kCharacter) + kSpacing;
    return width + kPad - kSpacing;
}

std::string legend(double right, double top, const std::vector<LegendEntry>& entries) {
    const double width = legendWidth(entries);
    const double left = right - width;
    std::string s = format(
        "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"24\" fill=\"white\" fill-opacity=\"0.85\" "
        "stroke=\"#bbb\"/>\n",
        left, top, width);
    double x = left + kPad;
    for (const LegendEntry& e : entries) {
        s += lineElement(x, top + 12, x + kSample, top + 12,
                         std::string("stroke=\"") + e.stroke.colour + "\" stroke-width=\"3\"" +
                             (e.stroke.dashed ? " stroke-dasharray=\"6 4\"" : ""));
        x += kSample + kGap;
        s += format("<text x=\"%.1f\" y=\"%.1f\">", x, top + 16) + escapeXml(e.text) + "</text>\n";
        x += std::ceil(characters(e.text) * kCharacter) + kSpacing;
    }
    return s;
}

std::string note(double x, double y, const std::string& text) {
    return format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#666\" font-size=\"11\" text-anchor=\"end\">", x, y) +
           escapeXml(text) + "</text>\n";
}

}  // namespace korvane::svg
