// The command line of korvane-render: what it accepts, its defaults, and
// the help text. The control options come from the control table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls.h"

namespace korvane {

enum class EngineChoice { Automatic, Stereo, Mono };

// Sample encodings --format can ask for; Keep means the input's own.
enum class SampleFormat { Keep, Pcm16, Pcm24, Pcm32, Float32, Float64 };

struct RenderOptions {
    std::string input;
    std::string output;
    // Controls given on the command line, by table index; the others keep
    // the plug-in's own values (the table defaults, or a restored chunk).
    std::optional<float> controls[kNumControls];
    // Raw plug-in parameters (--param INDEX=VALUE), applied after controls.
    std::vector<std::pair<int32_t, float>> parameters;
    std::string chunkFile;
    std::string saveChunkFile;
    std::string pluginPath;
    std::string plotFile;
    int32_t blockSize = 512;
    bool useDouble = false;
    EngineChoice engine = EngineChoice::Automatic;
    std::optional<unsigned> seed;
    SampleFormat format = SampleFormat::Keep;
    bool quiet = false;
    bool overwrite = false;
    bool strict = false;  // NaN or infinite output samples fail the render
    bool help = false;
};

struct ParseOutcome {
    bool ok = true;
    std::string error;                  // one line, naming the option, when !ok
    std::vector<std::string> warnings;  // one line each
};

// Parses argv[1..argc-1]. Accepts "--name value" and "--name=value"; "--"
// ends the options.
ParseOutcome parseRenderOptions(int argc, const char* const* argv, RenderOptions& options);

// The --help text.
std::string renderUsage();

// The option name of control i: its symbol with '_' turned into '-'.
std::string controlOptionName(int index);
// Control i's range from the table, "0 to 1".
std::string rangeText(int index);

const char* sampleFormatName(SampleFormat format);

}  // namespace korvane
