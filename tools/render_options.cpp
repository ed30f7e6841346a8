/*
 * Turns the command line into RenderOptions and builds the help text. Arguments are read once from
 * left to right: options are stored as they are met, while file names are collected and checked
 * after the loop. The first error ends parsing, so options may then be partly filled; a control
 * outside its range only adds a warning. Control option names and ranges come from the kControls
 * table for both the parser and the help text, which keeps the two in step.
 */
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control_state.h"

namespace korvane {
namespace {

// Pairs a sample format with its command-line spelling. SampleFormat::Keep has no entry, which
// lets it stand for "no match" in the parser.
struct FormatName {
    SampleFormat format;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {SampleFormat::Pcm16, "pcm16"},     {SampleFormat::Pcm24, "pcm24"},     {SampleFormat::Pcm32, "pcm32"},
    {SampleFormat::Float32, "float32"}, {SampleFormat::Float64, "float64"},
};

// A plain decimal number: an optional sign, digits with at most one point
// (at least one digit in all), an optional exponent. No spaces, no hex, no
// "inf" or "nan", which strtod alone would take.
bool isPlainDecimal(const std::string& text) {
    // The index i is shared with the lambda below, which moves it past a run of digits and returns
    // the run's length.
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "+" do not.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, such as the x of "1.5x", makes the text invalid.
    return i == text.size();
}

// Leaves value untouched unless the whole text is a number that is finite as a float.
bool parseFloat(const std::string& text, float& value) {
    if (!isPlainDecimal(text)) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    // An overflow such as "1e999" comes back infinite and is refused. The end check also matters
    // when the C locale uses a decimal comma: strtod would then stop at the point of "0.5", and
    // the text is refused instead of being read as 0.
    if (end == begin || *end != '\0' || !std::isfinite(v)) return false;
    const float f = static_cast<float>(v);
    // The range of a float is smaller than that of a double: "1e39" is finite above but not here.
    if (!std::isfinite(f)) return false;
    value = f;
    return true;
}

bool parseUnsigned(const std::string& text, unsigned long long maxValue, unsigned long long& value) {
    // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // On overflow strtoull returns its largest value, which a large maxValue could let through;
    // ERANGE tells the two apart. Base 10 reads "010" as 10 and stops at the x of "0x10", which is
    // then refused.
    if (*end != '\0' || errno == ERANGE || v > maxValue) return false;
    value = v;
    return true;
}

}  // namespace

// The index is not checked and must be from 0 to kNumControls - 1, here and in controlOptionName.
std::string rangeText(int index) {
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g", static_cast<double>(kControls[index].minValue),
                  static_cast<double>(kControls[index].maxValue));
    return text;
}

// Only the dashed spelling matches in the parser: a symbol of the form a_b is given as --a-b.
std::string controlOptionName(int index) {
    std::string name = kControls[index].symbol;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

const char* sampleFormatName(SampleFormat format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    // Reached for SampleFormat::Keep, which is not in the table.
    return "input's";
}

ParseOutcome parseRenderOptions(int argc, const char* const* argv, RenderOptions& options) {
    ParseOutcome out;
    // Returns a copy of out, so warnings gathered before the error are still handed back with it.
    auto fail = [&out](const std::string& message) {
        out.ok = false;
        out.error = message;
        return out;
    };
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // File names are whatever follows "--", a lone "-", an empty argument, or text without a
        // leading dash. A single dash with more behind it, such as "-x", is an error unless "--"
        // came before.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-') return fail("unknown option " + arg);
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--param=3=0.5" gives the name param and the value
        // "3=0.5".
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const std::string option = "--" + name;
        // The option's value: after '=' or the next argument.
        auto value = [&](std::string& v) {
            // "--plot=" counts as having a value, an empty one, which is why the file and path
            // options also test v.empty().
            if (inlineValue) {
                v = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) return false;
            // Takes the next argument whatever it looks like, which lets a negative number follow
            // a control. Moving the loop's own i keeps that argument from being parsed again as an
            // option or file name.
            v = argv[++i];
            return true;
        };
        auto flag = [&](bool& target) {
            // A switch given as "--quiet=1" is refused rather than having its value ignored.
            if (inlineValue) return false;
            target = true;
            return true;
        };
        std::string v;

        // Controls are looked up before the fixed names below, so a control with the same name as
        // one of those would take precedence.
        int control = -1;
        for (int c = 0; c < kNumControls; ++c)
            if (name == controlOptionName(c)) control = c;
        if (control >= 0) {
            if (!value(v)) return fail(option + ": needs a value");
            float f;
            if (!parseFloat(v, f)) return fail(option + ": '" + v + "' is not a number");
            if (f < kControls[control].minValue || f > kControls[control].maxValue)
                out.warnings.push_back(option + " " + v + " is outside " + rangeText(control) +
                                       "; passed on unchanged");
            // A repeated control replaces the earlier value, whereas each --param is appended and
            // keeps its place in the order given.
            options.controls[control] = f;
        } else if (name == "param") {
            if (!value(v)) return fail(option + ": needs INDEX=VALUE");
            const size_t eq = v.find('=');
            unsigned long long index;
            float f;
            // The missing '=' is tested first because both substr calls rely on eq. The index
            // limit of 0x7FFFFFFF makes the cast to int32_t below lossless.
            if (eq == std::string::npos || !parseUnsigned(v.substr(0, eq), 0x7FFFFFFF, index) ||
                !parseFloat(v.substr(eq + 1), f))
                return fail(option + ": '" + v + "' is not INDEX=VALUE");
            options.parameters.emplace_back(static_cast<int32_t>(index), f);
        } else if (name == "chunk") {
            if (!value(v) || v.empty()) return fail(option + ": needs a file");
            options.chunkFile = v;
        } else if (name == "save-chunk") {
            if (!value(v) || v.empty()) return fail(option + ": needs a file");
            options.saveChunkFile = v;
        } else if (name == "plugin") {
            if (!value(v) || v.empty()) return fail(option + ": needs a path");
            options.pluginPath = v;
        } else if (name == "plot") {
            if (!value(v) || v.empty()) return fail(option + ": needs a file");
            options.plotFile = v;
        } else if (name == "block") {
            unsigned long long n;
            if (!value(v)) return fail(option + ": needs a value");
            // Zero must be refused: renderBlocks divides by the block size and advances by it.
            if (!parseUnsigned(v, 1u << 20, n) || n == 0)
                return fail(option + ": '" + v + "' is not a frame count from 1 to 1048576");
            options.blockSize = static_cast<int32_t>(n);
        } else if (name == "seed") {
            unsigned long long n;
            if (!value(v)) return fail(option + ": needs a value");
            if (!parseUnsigned(v, 0xFFFFFFFFu, n))
                return fail(option + ": '" + v + "' is not a whole number from 0 to 4294967295");
            options.seed = static_cast<unsigned>(n);
        } else if (name == "engine") {
            if (!value(v)) return fail(option + ": needs stereo or mono");
            if (v == "stereo")
                options.engine = EngineChoice::Stereo;
            else if (v == "mono")
                options.engine = EngineChoice::Mono;
            else
                return fail(option + ": '" + v + "' is neither stereo nor mono");
        } else if (name == "format") {
            if (!value(v)) return fail(option + ": needs a sample format");
            // Resetting to Keep first means an unknown name is noticed even if an earlier --format
            // had set a valid one.
            options.format = SampleFormat::Keep;
            for (const FormatName& f : kFormatNames)
                if (v == f.name) options.format = f.format;
            if (options.format == SampleFormat::Keep)
                return fail(option + ": unknown sample format '" + v + "' (pcm16, pcm24, pcm32, float32, float64)");
        } else if (name == "double") {
            if (!flag(options.useDouble)) return fail(option + ": takes no value");
        } else if (name == "quiet") {
            if (!flag(options.quiet)) return fail(option + ": takes no value");
        } else if (name == "overwrite") {
            if (!flag(options.overwrite)) return fail(option + ": takes no value");
        } else if (name == "strict") {
            if (!flag(options.strict)) return fail(option + ": takes no value");
        } else if (name == "help") {
            // Returns at once, so the file names are not required and later arguments are not
            // looked at; an error in an earlier argument has already been reported instead.
            options.help = true;
            return out;
        } else {
            return fail("unknown option " + option);
        }
    }
    // files[2], the first surplus name, is read only when there are at least three.
    if (files.size() != 2)
        return fail(files.size() < 2 ? "needs INPUT and OUTPUT (see --help)"
                                     : "unexpected argument '" + files[2] + "' (takes INPUT and OUTPUT)");
    // An empty argument passes the loop as a file name, so it is caught here, before input and
    // output are set.
    if (files[0].empty()) return fail("INPUT is an empty file name");
    if (files[1].empty()) return fail("OUTPUT is an empty file name");
    options.input = files[0];
    options.output = files[1];
    return out;
}

std::string renderUsage() {
    std::string text =
        "usage: korvane-render [options] INPUT OUTPUT\n"
        "\n"
        "Renders an audio file through Korvane, as a plug-in host would. Stereo files go\n"
        "through the VST 2.4 plug-in (Korvane.so); mono and multichannel files through the\n"
        "mono processor, one independent state per channel. OUTPUT keeps INPUT's file\n"
        "format, sample rate and channel count, and is replaced only once the render\n"
        "has succeeded.\n"
        "\n"
        "Controls (values outside the range are passed on, with a warning):\n";
    for (int c = 0; c < kNumControls; ++c) {
        // snprintf cuts a longer line to fit, which would also drop its newline, so a long control
        // name or range text needs a larger buffer.
        char line[160];
        std::snprintf(line, sizeof line, "  --%-12s N   %s, %s, default %.3g\n", controlOptionName(c).c_str(),
                      kControls[c].name, rangeText(c).c_str(), static_cast<double>(kControls[c].defaultValue));
        text += line;
    }
    // The state size and last parameter number are inserted from their constants, so the text
    // follows when those change.
    text +=
        "  The default Thresh of 1.0 passes audio through unprocessed: lower it to compress.\n"
        "  What each control does to a sound, with pictures and starting points: the user's\n"
        "  guide, guide.md in Korvane's documentation (/usr/share/doc/korvane/ from the\n"
        "  Debian package, share/doc/korvane/ of a cmake --install, docs/ in the sources).\n"
        "  Values are plain decimal numbers (0.25, .5, -1, 2.5e-1).\n"
        "\n"
        "Options:\n"
        "  --chunk FILE       restore a saved " +
        std::to_string(kControlStateBytes) +
        "-byte state before the controls above\n"
        "  --save-chunk FILE  write the state after the options are applied\n"
        "  --plugin PATH      use this VST 2.4 library instead of Korvane.so (the controls\n"
        "                     above then set its parameters 0 to " +
        std::to_string(kNumControls - 1) +
        ")\n"
        "  --param I=V        set plug-in parameter I to V (after the controls)\n"
        "  --engine E         stereo or mono: how a stereo file is processed\n"
        "  --double           64-bit processing (processDoubleReplacing), stereo engine\n"
        "  --block N          frames per processing call (default 512)\n"
        "  --seed N           srand(N) before any instance exists: reproducible dither\n"
        "  --format F         output samples: pcm16, pcm24, pcm32, float32 or float64\n"
        "  --plot FILE.svg    draw input and output level and the gain change\n"
        "  --overwrite        allow OUTPUT to be INPUT (replaced after the render)\n"
        "  --strict           fail if any output sample is NaN or infinite\n"
        "  --quiet            no progress bar\n"
        "  --help             this text\n"
        "\n"
        "INPUT, OUTPUT and the files above are file names (\"-\" too); no two of them may\n"
        "be the same file, apart from OUTPUT as INPUT with --overwrite and --save-chunk\n"
        "as --chunk. Every output is written beside its target as .NAME.korvane-XXXXXX\n"
        "and renamed over it once all are complete; a failure or a signal leaves every\n"
        "target as it was. A WAV output that may pass 4 GiB is written as RF64 (plain\n"
        "WAV while it stays smaller). NaN or infinite output samples are counted and\n"
        "reported; integer formats write them as 0.\n"
        "\n"
        "Exit status: 0 done, 1 failure (or interrupted), 2 bad command line.\n";
    return text;
}

}  // namespace korvane
