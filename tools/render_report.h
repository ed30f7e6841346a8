// What the user sees while and after rendering: a progress bar on a
// terminal, and the one-line summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace korvane {

// Draws on stderr only when it is a terminal, not silenced, and the render
// has taken long enough to be worth watching; at most ten times a second.
class ProgressBar {
public:
    ProgressBar(bool enabled, int64_t totalFrames, double sampleRate);
    void update(int64_t framesDone);
    void clear();  // removes the bar before anything else is printed

private:
    bool enabled_;
    bool shown_ = false;
    int64_t total_;
    double sampleRate_;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

struct RenderSummary {
    int64_t frames = 0;
    double sampleRate = 0;
    double wallSeconds = 0;
    double peakIn = 0;  // magnitudes, of the finite samples
    double peakOut = 0;
    int64_t nonFiniteOut = 0;  // NaN or infinite output samples
};

// "288000 frames, 6.000 s of audio in 0.041 s (146x real time); peak in
// -0.42 dBFS, out -3.10 dBFS", then "; 12 output samples NaN or infinite"
// when there are any.
std::string summaryLine(const RenderSummary& summary);

}  // namespace korvane
