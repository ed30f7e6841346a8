// Bad input to korvane-render: a one-line message naming the file or
// option, exit status 2 for the command line and 1 for failures, and every
// target left exactly as it was, with no temporary file behind.
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

// Runs korvane-render once per table entry, with arguments it must refuse, and checks how it fails
// and that it changes nothing. An entry names its files by symbolic words, because the folder they
// live in does not exist when the table is built. For each entry the fixture fills a new folder,
// the test turns the words into paths, lists the folder, runs the tool and compares the folder
// with that listing. The fixture files must therefore all be made before the listing is taken.
struct ErrorCase {
    // Becomes the last part of the googletest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Arguments; the upper-case words stand for files the fixture provides
    // (see resolve); NEW names a file that does not exist yet.
    std::vector<std::string> args;
    int status;
    // Searched for as a substring, so an entry can leave out paths that are only known at run
    // time.
    const char* message;  // a part of the one-line message
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// googletest builds a new fixture object for each case, so every case has its own dir_ and none
// sees what another left there.
class RenderErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
    void SetUp() override {
        Sound stereo;
        stereo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        stereo.samples = testSignal(2, 4000, 48000, 1);
        writeSound(dir_ / "in.wav", stereo);
        Sound mono = stereo;
        mono.channels = 1;
        // The stereo signal has 2 x 4000 = 8000 interleaved values; the first 4000 make 4000 mono
        // frames. They mix both channels, which is fine where only the channel count matters.
        mono.samples.resize(4000);
        writeSound(dir_ / "mono.wav", mono);
        // FLAC stores integer samples only, hence the change from float. The same limit is what
        // FormatNotInContainer relies on: the output takes the input's container, although OUT
        // ends in .wav.
        mono.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        writeSound(dir_ / "in.flac", mono);
        writeBytes(dir_ / "notes.txt", "these are not samples\n");
        // A saved state is 16 bytes, four 32-bit floats. 8 bytes are too few and 17 are one too
        // many, while state.bin has the right size, so that OutputIsChunk can fail only for the
        // shared name.
        writeBytes(dir_ / "short.bin", "12345678");
        writeBytes(dir_ / "long.bin", std::string(17, 'x'));
        writeBytes(dir_ / "state.bin", std::string(16, '\0'));
        mkdir((dir_ / "folder").c_str(), 0755);
        // Nothing opens the other end, so a plain blocking open for reading would wait forever;
        // the tool has to notice the file type instead.
        mkfifo((dir_ / "pipe").c_str(), 0600);
        // Both targets exist beforehand with known text, so that any write to them shows.
        writeBytes(dir_ / "out.wav", kTargetBytes);
        writeBytes(dir_ / "plot.svg", kTargetBytes);
        // Other names of out.wav, and a link to a file not made yet.
        symlink("out.wav", (dir_ / "link.wav").c_str());
        // A hard link has no target path to follow: only the device and inode numbers tell that it
        // is out.wav. out.wav must already exist here.
        link((dir_ / "out.wav").c_str(), (dir_ / "hard.wav").c_str());
        // This link dangles, as new.wav is never made. There is no inode to compare, so the tool
        // has to follow the link by name.
        symlink("new.wav", (dir_ / "newlink.wav").c_str());
        Sound wide;
        wide.channels = 1024;
        wide.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // Four frames are enough: BlockTooLargeForChannels asks for 1048576 x 1024 = 2^30 samples
        // per block, a size set by the option and the channel count, not by the file's length.
        wide.samples.assign(4 * 1024, 0.25);
        writeSound(dir_ / "wide.wav", wide);
    }

    // Matches whole arguments only. Options, numbers, device paths and the empty string pass
    // through unchanged, and so would a word joined to its option, as in --plot=NEW.
    std::string resolve(const std::string& word) const {
        if (word == "IN") return dir_ / "in.wav";
        if (word == "MONO") return dir_ / "mono.wav";
        if (word == "FLAC") return dir_ / "in.flac";
        if (word == "TEXT") return dir_ / "notes.txt";
        if (word == "DIR") return dir_ / "folder";
        if (word == "OUT") return dir_ / "out.wav";
        if (word == "PLOT") return dir_ / "plot.svg";
        if (word == "MISSING") return dir_ / "missing.wav";
        if (word == "NOFOLDER") return dir_ / "no-such-folder/out.wav";
        if (word == "SHORTCHUNK") return dir_ / "short.bin";
        if (word == "LONGCHUNK") return dir_ / "long.bin";
        if (word == "CHUNK") return dir_ / "state.bin";
        if (word == "PIPE") return dir_ / "pipe";
        if (word == "WIDE") return dir_ / "wide.wav";
        if (word == "NEW") return dir_ / "new.wav";
        if (word == "./NEW") return dir_ / "./new.wav";
        // Leaves the folder and enters it again by its own name: for /tmp/abc the result is
        // /tmp/abc/../abc/new.wav. The folder's path must not end in a slash, or the name cut out
        // here would be empty.
        if (word == "../NEW")
            return dir_ / ("../" + dir_.path().substr(dir_.path().find_last_of('/') + 1) + "/new.wav");
        if (word == "NEWLINK") return dir_ / "newlink.wav";
        if (word == "LINK") return dir_ / "link.wav";
        if (word == "HARD") return dir_ / "hard.wav";
        if (word == "NULLPLUGIN") return KORVANE_NULL_ENTRY_PLUGIN;
        if (word == "NOENTRY") return KORVANE_NO_ENTRY_PLUGIN;
        return word;
    }

    static inline const std::string kTargetBytes = "the target as it was before\n";
    TempFolder dir_;
};

TEST_P(RenderErrors, OneLineMessageStatusAndTargetsUnchanged) {
    const ErrorCase& c = GetParam();
    std::vector<std::string> args;
    // Resolved here and not in the table, since dir_ exists only once the fixture does.
    for (const std::string& a : c.args) args.push_back(resolve(a));
    const std::vector<std::string> before = dir_.entries();
    // The input's samples are generated, so its bytes are read first; the targets can be compared
    // with kTargetBytes.
    const std::string inputBefore = readBytes(dir_ / "in.wav");

    const ToolResult r = runTool(kRenderTool, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // Together with the newline count below it rules out a warning or usage text around the
    // message.
    EXPECT_EQ(r.err.rfind("korvane-render: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;

    // Also catches a write that follows link.wav, which leads to this file.
    EXPECT_EQ(readBytes(dir_ / "out.wav"), kTargetBytes);
    EXPECT_EQ(readBytes(dir_ / "plot.svg"), kTargetBytes);
    EXPECT_EQ(readBytes(dir_ / "in.wav"), inputBefore);
    // Sorted because a folder's listing has no fixed order. A leftover temporary file or a new.wav
    // made by one of the NEW cases would show up here.
    std::vector<std::string> after = dir_.entries();
    std::vector<std::string> sortedBefore = before;
    std::sort(after.begin(), after.end());
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(after, sortedBefore) << "files were added or removed";
}

// Several number cases use text that C's strtod would accept: 0x1p-3 is 0.125, a leading space is
// skipped and nan is parsed, so the tool needs a stricter check. Parameter indexes start at 0,
// which makes 4 the first one beyond four parameters. The lambda at the end gives names such as
// Cases/RenderErrors.OneLineMessageStatusAndTargetsUnchanged/BlockZero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    ::testing::Values(
        // The command line.
        ErrorCase{"UnknownOption", {"--frobnicate", "IN", "OUT"}, 2, "unknown option --frobnicate"},
        ErrorCase{"UnknownShortOption", {"-x", "IN", "OUT"}, 2, "unknown option -x"},
        ErrorCase{"ControlNotANumber", {"--attack", "fast", "IN", "OUT"}, 2, "--attack: 'fast' is not a number"},
        ErrorCase{"ControlTrailingText", {"--thresh=0.5x", "IN", "OUT"}, 2, "--thresh: '0.5x' is not a number"},
        ErrorCase{"ControlNotFinite", {"--inv-wet", "nan", "IN", "OUT"}, 2, "--inv-wet: 'nan' is not a number"},
        ErrorCase{"ControlMissingValue", {"IN", "OUT", "--release"}, 2, "--release: needs a value"},
        ErrorCase{"BlockZero", {"--block", "0", "IN", "OUT"}, 2, "--block: '0' is not a frame count"},
        ErrorCase{"SeedNegative", {"--seed", "-3", "IN", "OUT"}, 2, "--seed: '-3' is not a whole number"},
        ErrorCase{"UnknownEngine", {"--engine", "quad", "IN", "OUT"}, 2, "--engine: 'quad'"},
        ErrorCase{"UnknownFormat", {"--format", "pcm7", "IN", "OUT"}, 2, "--format: unknown sample format 'pcm7'"},
        ErrorCase{"FlagWithValue", {"--double=yes", "IN", "OUT"}, 2, "--double: takes no value"},
        ErrorCase{"NoOutput", {"IN"}, 2, "needs INPUT and OUTPUT"},
        ErrorCase{"ThirdFile", {"IN", "OUT", "PLOT"}, 2, "unexpected argument"},
        ErrorCase{"FormatNotInContainer", {"--format", "float32", "FLAC", "OUT"}, 2, "not possible in FLAC"},
        ErrorCase{"StereoEngineForMono", {"--engine", "stereo", "MONO", "OUT"}, 2, "has 1 channel, not 2"},
        ErrorCase{"DoubleForMono", {"--double", "MONO", "OUT"}, 2, "--double: the mono engine has a 32-bit path"},
        ErrorCase{"ParamBeyondMonoControls", {"--param", "4=0.5", "MONO", "OUT"}, 2, "--param 4"},
        ErrorCase{"ParamBeyondPluginParameters",
                  {"--param", "4=0.5", "IN", "OUT"},
                  2,
                  "--param 4: the plug-in has 4 parameters"},
        ErrorCase{"OutputIsInput", {"IN", "IN"}, 2, "is the input file; give --overwrite"},
        ErrorCase{"PlotIsInput", {"--plot", "IN", "IN", "OUT"}, 2, "is the input or output file"},
        ErrorCase{"EmptyInput", {"", "OUT"}, 2, "INPUT is an empty file name"},
        ErrorCase{"EmptyOutput", {"IN", ""}, 2, "OUTPUT is an empty file name"},
        ErrorCase{"ControlLeadingSpace", {"--thresh", " 0.5", "IN", "OUT"}, 2, "--thresh: ' 0.5' is not a number"},
        ErrorCase{"ControlTrailingSpace", {"--thresh", "0.5 ", "IN", "OUT"}, 2, "--thresh: '0.5 ' is not a number"},
        ErrorCase{"ControlHex", {"--attack=0x1p-3", "IN", "OUT"}, 2, "--attack: '0x1p-3' is not a number"},
        ErrorCase{"ParamHex", {"--param", "1=0x10", "IN", "OUT"}, 2, "--param: '1=0x10' is not INDEX=VALUE"},
        ErrorCase{"BlockTooLargeForChannels",
                  {"--block", "1048576", "WIDE", "OUT"},
                  2,
                  "--block 1048576: too large for 1024 channels"},
        // Two names for one file, whether it exists yet or not: nothing is written.
        ErrorCase{"PlotIsNewOutput", {"IN", "NEW", "--plot", "NEW"}, 2, "is the input or output file"},
        ErrorCase{"StateIsOutputThroughDot", {"IN", "NEW", "--save-chunk", "./NEW"}, 2, "is the input or output file"},
        ErrorCase{"PlotIsOutputThroughParent", {"IN", "NEW", "--plot", "../NEW"}, 2, "is the input or output file"},
        ErrorCase{"PlotIsStateNotMadeYet",
                  {"--plot", "NEW", "--save-chunk", "./NEW", "IN", "OUT"},
                  2,
                  "--plot and --save-chunk name the same file"},
        ErrorCase{"PlotIsLinkToNewOutput", {"IN", "NEW", "--plot", "NEWLINK"}, 2, "is the input or output file"},
        ErrorCase{"PlotIsLinkToOutput", {"IN", "OUT", "--plot", "LINK"}, 2, "is the input or output file"},
        ErrorCase{"StateIsHardLinkOfOutput", {"IN", "OUT", "--save-chunk", "HARD"}, 2, "is the input or output file"},
        ErrorCase{"OutputIsChunk", {"--chunk", "CHUNK", "MONO", "CHUNK"}, 2, "OUTPUT and --chunk name the same file"},
        // Files.
        ErrorCase{"InputMissing", {"MISSING", "OUT"}, 1, "missing.wav: cannot read: No such file"},
        ErrorCase{"InputNotAudio", {"TEXT", "OUT"}, 1, "notes.txt: not an audio file"},
        ErrorCase{"InputIsFolder", {"DIR", "OUT"}, 1, "folder: is a folder"},
        ErrorCase{"OutputFolderMissing", {"MONO", "NOFOLDER"}, 1, "cannot write in"},
        ErrorCase{"OutputIsFolder", {"MONO", "DIR"}, 1, "folder: is a folder"},
        ErrorCase{"OutputIsDevice", {"MONO", "/dev/null"}, 1, "/dev/null: is not a regular file"},
        ErrorCase{"PlotFolderMissing", {"--plot", "NOFOLDER", "MONO", "OUT"}, 1, "cannot write in"},
        ErrorCase{"ChunkMissing", {"--chunk", "MISSING", "MONO", "OUT"}, 1, "missing.wav: cannot read"},
        ErrorCase{"ChunkWrongSize", {"--chunk", "SHORTCHUNK", "MONO", "OUT"}, 1, "has 16 bytes, this file has 8"},
        ErrorCase{"ChunkTooLong", {"--chunk", "LONGCHUNK", "MONO", "OUT"}, 1, "at most 16 bytes, this file has 17"},
        // Its stated size is 0: the bytes read tell it is too long.
        ErrorCase{"ChunkLongerThanItsStatedSize",
                  {"--chunk", "/proc/self/status", "MONO", "OUT"},
                  1,
                  "/proc/self/status: a saved state has at most 16 bytes, this file is longer"},
        ErrorCase{"ChunkIsFolder", {"--chunk", "DIR", "IN", "OUT"}, 1, "folder: is a folder; a saved state is a file"},
        ErrorCase{"ChunkIsPipe", {"--chunk", "PIPE", "IN", "OUT"}, 1, "pipe: is not a regular file"},
        ErrorCase{"ChunkIsEndless", {"--chunk", "/dev/zero", "IN", "OUT"}, 1, "/dev/zero: is not a regular file"},
        // Plug-ins.
        ErrorCase{"PluginMissing", {"--plugin", "MISSING", "IN", "OUT"}, 1, "missing.wav: cannot load the library"},
        ErrorCase{"PluginNotALibrary", {"--plugin", "TEXT", "IN", "OUT"}, 1, "notes.txt: cannot load the library"},
        ErrorCase{"PluginWithoutEntry",
                  {"--plugin", "NOENTRY", "IN", "OUT"},
                  1,
                  "not a VST 2.4 plug-in: exports neither VSTPluginMain nor main"},
        ErrorCase{"PluginEntryReturnsNull",
                  {"--plugin", "NULLPLUGIN", "IN", "OUT"},
                  1,
                  "the plug-in's entry returned no instance"}),
    [](const ::testing::TestParamInfo<ErrorCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace korvane::testing
