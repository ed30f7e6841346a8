/*
 * Reports on a render in two forms. A ProgressBar redraws one stderr line as update is called,
 * until clear erases it; summaryLine turns the finished totals into a string and leaves the
 * printing to its caller.
 */
#include "render_report.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "level_meter.h"

namespace korvane {
namespace {

std::string dbText(double magnitude) {
    // Written as a negation so that NaN takes this branch along with zero and negative values,
    // none of which has a usable logarithm.
    if (!(magnitude > 0)) return "-inf dBFS";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f dBFS", toDbfs(magnitude));
    return buf;
}

}  // namespace

// A total of zero or less turns the bar off for good, so update can divide by total_. lastDraw_
// copies start_, which must stay declared before it.
ProgressBar::ProgressBar(bool enabled, int64_t totalFrames, double sampleRate)
    : enabled_(enabled && totalFrames > 0 && isatty(STDERR_FILENO) == 1),
      total_(totalFrames),
      sampleRate_(sampleRate),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

void ProgressBar::update(int64_t framesDone) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // Short jobs never show a bar; long ones redraw every 100 ms.
    if (now - start_ < std::chrono::milliseconds(500) || now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // 120000 of 288000 frames give 0.4167: 16 of 40 marks and 42%. The clamp keeps a count past
    // the total at 100%.
    const double share = std::fmin(1.0, static_cast<double>(framesDone) / static_cast<double>(total_));
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(share * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3.0f%%  %.1f of %.1f s", bar, share * 100.0,
                 static_cast<double>(framesDone) / sampleRate_, static_cast<double>(total_) / sampleRate_);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::clear() {
    // Nothing is sent if no bar was drawn, so a redirected stderr gets no escape codes.
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
}

std::string summaryLine(const RenderSummary& s) {
    const double audioSeconds = s.sampleRate > 0 ? static_cast<double>(s.frames) / s.sampleRate : 0.0;
    char speed[48];
    if (s.wallSeconds > 0)
        std::snprintf(speed, sizeof speed, "%.0fx real time", audioSeconds / s.wallSeconds);
    else
        std::snprintf(speed, sizeof speed, "real-time factor not measurable");
    char line[256];
    std::snprintf(line, sizeof line, "%lld frames, %.3f s of audio in %.3f s (%s); peak in %s, out %s",
                  static_cast<long long>(s.frames), audioSeconds, s.wallSeconds, speed, dbText(s.peakIn).c_str(),
                  dbText(s.peakOut).c_str());
    std::string text = line;
    if (s.nonFiniteOut > 0)
        text += "; " + std::to_string(s.nonFiniteOut) + " output sample" + (s.nonFiniteOut == 1 ? "" : "s") +
                " NaN or infinite";
    return text;
}

}  // namespace korvane
