// Short-term peak level of an interleaved signal: the largest magnitude over
// all channels in consecutive windows of a fixed length, and overall.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace korvane {

class LevelMeter {
public:
    LevelMeter(int channels, int64_t windowFrames) : channels_(channels), windowFrames_(windowFrames) {}

    // NaN and infinite samples are counted and left out of the levels.
    template <class Sample>
    void add(const Sample* interleaved, int64_t frames) {
        for (int64_t f = 0; f < frames; ++f) {
            const Sample* frame = interleaved + f * channels_;
            for (int c = 0; c < channels_; ++c) {
                const double magnitude = std::fabs(static_cast<double>(frame[c]));
                if (magnitude <= std::numeric_limits<double>::max())
                    current_ = std::max(current_, magnitude);
                else
                    ++nonFinite_;
            }
            if (++inWindow_ == windowFrames_) closeWindow();
        }
    }

    // Closes a partly filled last window.
    void finish() {
        if (inWindow_ > 0) closeWindow();
    }

    const std::vector<float>& windows() const { return windows_; }
    int64_t windowFrames() const { return windowFrames_; }
    double peak() const { return peak_; }
    int64_t nonFinite() const { return nonFinite_; }

private:
    void closeWindow() {
        windows_.push_back(static_cast<float>(current_));
        peak_ = std::fmax(peak_, current_);
        current_ = 0.0;
        inWindow_ = 0;
    }

    int channels_;
    int64_t windowFrames_;
    int64_t nonFinite_ = 0;
    int64_t inWindow_ = 0;
    double current_ = 0.0;
    double peak_ = 0.0;
    std::vector<float> windows_;
};

// Full-scale decibels of a magnitude; -infinity for 0.
inline double toDbfs(double magnitude) { return 20.0 * std::log10(magnitude); }

}  // namespace korvane
