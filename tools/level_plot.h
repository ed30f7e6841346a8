// An SVG picture of a render: input and output short-term peak level in
// dBFS over time, and the gain change between them in dB.
#pragma once

#include <string>
#include <vector>

namespace korvane {

struct LevelPlotData {
    std::string title;     // first line, e.g. the file names
    std::string subtitle;  // second line, e.g. the settings
    double sampleRate = 48000.0;
    double windowFrames = 480.0;    // frames per level window
    std::vector<float> inputPeaks;  // one magnitude per window
    std::vector<float> outputPeaks;
};

// The complete SVG document.
std::string levelPlotSvg(const LevelPlotData& data);

}  // namespace korvane
