// A small LV2 host for the peer benchmark: renders one stereo sound file
// through each plug-in named on the command line, in blocks, the same way
// for every plug-in, and prints how long the plug-in's run() calls took.
//
// Usage: korvane-lv2-peer-host [-b FRAMES] [-r ROUNDS] [-o OUT.wav] IN.wav URI[,SYMBOL=VALUE...]...
//
// Each plug-in renders the file ROUNDS times (a fresh instance each time) and
// the fastest round counts; the last column is each one's real-time factor
// over the first plug-in's. Each run() call is timed on its own, so the
// clock's own cost of a timed call (measured first, about 20 ns, a
// nanosecond a frame at 32-frame blocks) is taken off every call's time.
//
// Every plug-in gets the first two audio inputs and outputs connected to the
// file's channels; other audio inputs (side chains) read silence; atom
// inputs get an empty sequence; control inputs take their defaults unless
// set. It offers urid:map, bounded block lengths and the options of block
// length and sample rate, which some peers need.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Numbers URIs from 1 in the order they are first asked for; LV2 keeps 0 for a failed mapping. One
// map serves all the plug-ins of a run, so a URI keeps its ID from one instance to the next.
struct UridMap {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = static_cast<UridMap*>(handle)->ids;
        auto it = ids.find(uri);
        if (it != ids.end()) return it->second;
        // Entries are never erased, so the size plus one is always unused: with three URIs stored,
        // the next gets 4.
        const LV2_URID id = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, id);
        return id;
    }
};

struct Sound {
    int rate = 0;
    int64_t frames = 0;
    std::vector<float> left, right;
};

// Returns false, leaving s as it was, when the file does not open or does not have two channels.
bool readStereo(const char* path, Sound& s) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f) return false;
    // Sized by the file's own channel count, because that count is checked only after the read.
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    if (info.channels != 2) return false;
    s.rate = info.samplerate;
    s.frames = info.frames;
    s.left.resize(info.frames);
    s.right.resize(info.frames);
    for (int64_t k = 0; k < info.frames; ++k) {
        s.left[k] = interleaved[2 * k];
        s.right[k] = interleaved[2 * k + 1];
    }
    return true;
}

// The length of l sets the frame count, so r must be at least as long. Samples are stored as
// 32-bit floats, which keeps values beyond full scale unclipped.
bool writeStereo(const char* path, int rate, const std::vector<float>& l, const std::vector<float>& r) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> interleaved(l.size() * 2);
    for (size_t k = 0; k < l.size(); ++k) {
        interleaved[2 * k] = l[k];
        interleaved[2 * k + 1] = r[k];
    }
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(l.size()));
    sf_close(f);
    return true;
}

// The port classes render() tests each port against, made once in main() and shared by all its
// calls.
struct Nodes {
    LilvNode *audio, *control, *atom, *input, *output;
    explicit Nodes(LilvWorld* w)
        : audio(lilv_new_uri(w, LV2_CORE__AudioPort)),
          control(lilv_new_uri(w, LV2_CORE__ControlPort)),
          atom(lilv_new_uri(w, LV2_ATOM__AtomPort)),
          input(lilv_new_uri(w, LV2_CORE__InputPort)),
          output(lilv_new_uri(w, LV2_CORE__OutputPort)) {}
};

// Seconds spent in run() for the whole file, or a negative value on failure.
double render(LilvWorld* world, const Nodes& n, UridMap& urids, const std::string& request, const Sound& in,
              uint32_t block, const char* outPath) {
    // Without a comma, find() gives npos and substr() takes the whole request as the URI.
    const std::string uriText = request.substr(0, request.find(','));
    std::map<std::string, float> settings;
    // Here at is the comma before the current item. In "u,a=1,b=2" it is first 1 and next is 5, so
    // the item is the 3 characters "a=1". An item without '=' is skipped, and a repeated symbol
    // keeps its last value.
    for (size_t at = request.find(','); at != std::string::npos;) {
        const size_t next = request.find(',', at + 1);
        const std::string item = request.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) settings[item.substr(0, eq)] = std::strtof(item.c_str() + eq + 1, nullptr);
        at = next;
    }
    LilvNode* uri = lilv_new_uri(world, uriText.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    // The node serves only the lookup; the plug-in found belongs to the world, so it stays valid
    // after this.
    lilv_node_free(uri);
    if (!plugin) {
        std::fprintf(stderr, "%s: not installed\n", uriText.c_str());
        return -1.0;
    }

    // The map, the options and the port buffers below are handed over by pointer, so they must
    // outlive the instance. Each path that creates an instance frees it before returning.
    LV2_URID_Map map{&urids, UridMap::map};
    const LV2_URID intType = UridMap::map(&urids, LV2_ATOM__Int);
    const LV2_URID floatType = UridMap::map(&urids, LV2_ATOM__Float);
    const int32_t blockLength = static_cast<int32_t>(block), minLength = 1;
    const float rate = static_cast<float>(in.rate);
    // The nominal length equals the maximum because each run() but perhaps the last gets a full
    // block; the minimum of 1 covers a short last one. The entry with key 0 ends the list.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&urids, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
         &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&urids, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
         &minLength},
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&urids, LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType,
         &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&urids, LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, in.rate, features);
    if (!instance) {
        std::fprintf(stderr, "%s: instantiation failed\n", uriText.c_str());
        return -1.0;
    }

    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    // The plug-in keeps pointers to these elements, so neither this vector nor the audio buffers
    // may be resized once ports are connected.
    std::vector<float> controls(ports, 0.0f);
    std::vector<float> inL(block), inR(block), outL(block), outR(block), silence(block, 0.0f), scratch(block);
    // The room lies directly behind the sequence header, so a plug-in can append its output events
    // there.
    struct AtomBuffer {
        LV2_Atom_Sequence seq;
        uint8_t room[4096];
    };
    // Held by pointer so that a buffer already connected stays at its address when the vector
    // grows.
    std::vector<std::unique_ptr<AtomBuffer>> atoms;
    std::vector<std::pair<uint32_t, bool>> atomPorts;  // index, is input
    int audioIn = 0, audioOut = 0;
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool isInput = lilv_port_is_a(plugin, port, n.input);
        if (lilv_port_is_a(plugin, port, n.audio)) {
            // The counts so far pick the buffer: the first two ports of a direction carry left and
            // right, and outputs past the second share scratch, which is never read back.
            float* buffer = isInput ? (audioIn == 0   ? inL.data()
                                       : audioIn == 1 ? inR.data()
                                                      : silence.data())
                                    : (audioOut == 0   ? outL.data()
                                       : audioOut == 1 ? outR.data()
                                                       : scratch.data());
            (isInput ? audioIn : audioOut)++;
            lilv_instance_connect_port(instance, i, buffer);
        } else if (lilv_port_is_a(plugin, port, n.control)) {
            const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            // Lilv reports a missing range value as NaN. The default is used if there is one, then
            // the minimum, then 0; a value from the command line replaces any of these and is not
            // clamped to the port's range.
            float v = std::isnan(defaults[i]) ? (std::isnan(mins[i]) ? 0.0f : mins[i]) : defaults[i];
            if (auto it = settings.find(symbol); it != settings.end()) v = it->second;
            controls[i] = v;
            lilv_instance_connect_port(instance, i, &controls[i]);
        } else if (lilv_port_is_a(plugin, port, n.atom)) {
            atoms.push_back(std::make_unique<AtomBuffer>());
            atomPorts.emplace_back(i, isInput);
            lilv_instance_connect_port(instance, i, &atoms.back()->seq);
        } else {
            lilv_instance_connect_port(instance, i, scratch.data());
        }
    }
    // The counts are complete only after the port loop, so the instance already exists here and
    // has to be freed.
    if (audioIn < 2 || audioOut < 2) {
        std::fprintf(stderr, "%s: not a stereo plug-in\n", uriText.c_str());
        lilv_instance_free(instance);
        return -1.0;
    }

    const LV2_URID sequence = UridMap::map(&urids, LV2_ATOM__Sequence);
    const LV2_URID chunk = UridMap::map(&urids, LV2_ATOM__Chunk);
    std::vector<float> resultL(in.frames), resultR(in.frames);
    // LV2 requires activation before the first run() and deactivation after the last. Both stay
    // outside the measured time.
    lilv_instance_activate(instance);
    double seconds = 0.0;
    for (int64_t at = 0; at < in.frames; at += block) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and then 488.
        const uint32_t frames = static_cast<uint32_t>(std::min<int64_t>(block, in.frames - at));
        std::memcpy(inL.data(), in.left.data() + at, frames * sizeof(float));
        std::memcpy(inR.data(), in.right.data() + at, frames * sizeof(float));
        // The headers are written again before each run(), because a plug-in replaces an output's
        // type and size with those of what it wrote.
        for (size_t a = 0; a < atoms.size(); ++a) {
            LV2_Atom_Sequence& s = atoms[a]->seq;
            s.body.unit = 0;
            s.body.pad = 0;
            // Inputs: an empty sequence. Outputs: the room the plug-in may fill.
            s.atom.type = atomPorts[a].second ? sequence : chunk;
            // An atom's size leaves out its own 8-byte header. An empty input is therefore just
            // the 8-byte sequence body, and an output offers 8 + 4096 = 4104 bytes.
            s.atom.size = atomPorts[a].second ? sizeof(LV2_Atom_Sequence_Body) : sizeof(AtomBuffer) - sizeof(LV2_Atom);
        }
        // Only run() lies between the clock reads; filling the inputs and saving the outputs are
        // not counted.
        const auto start = std::chrono::steady_clock::now();
        lilv_instance_run(instance, frames);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::memcpy(resultL.data() + at, outL.data(), frames * sizeof(float));
        std::memcpy(resultR.data() + at, outR.data(), frames * sizeof(float));
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    if (outPath && !writeStereo(outPath, in.rate, resultL, resultR)) {
        std::fprintf(stderr, "%s: cannot write\n", outPath);
        return -1.0;
    }
    return seconds;
}

// The seconds an empty timed region takes (the two clock reads), the median
// of many.
double clockCost() {
    // An odd number of samples has a single middle one, at index 100000.
    std::vector<double> samples(200001);
    for (double& sample : samples) {
        const auto start = std::chrono::steady_clock::now();
        sample = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Puts just the median in its place without a full sort. A few samples stretched by an
    // interruption barely move it, as they would a mean.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t block = 512;
    int rounds = 1;
    const char* outPath = nullptr;
    int i = 1;
    // Options come in pairs, so the loop steps by two and ends at the first argument without a
    // dash. With "-b 64 in.wav URI" it leaves i at 3, the sound file. An unknown option is passed
    // over together with its value.
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "-b") == 0)
            block = static_cast<uint32_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "-r") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "-o") == 0)
            outPath = argv[i + 1];
    }
    // At least the sound file and one plug-in must remain. atoi() gives 0 for text that is no
    // number, so "-b x" ends here too.
    if (argc - i < 2 || block == 0 || rounds < 1) {
        std::fprintf(
            stderr,
            "usage: korvane-lv2-peer-host [-b FRAMES] [-r ROUNDS] [-o OUT.wav] IN.wav URI[,SYMBOL=VALUE...]...\n");
        return 2;
    }
    Sound in;
    if (!readStereo(argv[i], in)) {
        std::fprintf(stderr, "%s: not a readable stereo file\n", argv[i]);
        return 1;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    Nodes nodes(world);
    UridMap urids;
    const double audioSeconds = static_cast<double>(in.frames) / in.rate;
    int failures = 0;
    double firstFactor = 0.0;
    const double perCall = clockCost();
    // Matches the number of passes of the block loop in render(), where a short last block is
    // still one timed call: 1000 frames at 512 make 2.
    const double calls = std::ceil(static_cast<double>(in.frames) / block);
    std::printf(
        "%d s of stereo audio at %d Hz, blocks of %u frames, fastest of %d rounds; %.1f ns of clock per call "
        "taken off\n",
        static_cast<int>(audioSeconds), in.rate, block, rounds, perCall * 1e9);
    std::printf("%-52s %10s %10s %10s %10s\n", "plug-in", "run() s", "ns/frame", "RT factor", "vs first");
    for (int k = i + 1; k < argc; ++k) {
        double best = -1.0;
        for (int r = 0; r < rounds; ++r) {
            // Only the first round of the first plug-in is written to the output file.
            const double timed =
                render(world, nodes, urids, argv[k], in, block, k == i + 1 && r == 0 ? outPath : nullptr);
            // A failed round ends this plug-in's rounds, but a time from an earlier round still
            // counts.
            if (timed < 0) break;
            const double s = timed - calls * perCall;
            // For 480000 frames in blocks of 512, a 20 ns clock cost takes 938 * 20 ns, about 18.8
            // microseconds, off the round.
            if (best < 0 || s < best) best = s;
        }
        // A plug-in that fails in its first round gets no row; the others still run, and the exit
        // status becomes 1.
        if (best < 0) {
            ++failures;
            continue;
        }
        // Seconds of sound per second of work: 60 s rendered in 0.5 s gives 120.
        const double factor = audioSeconds / best;
        // Stays 0 if the first plug-in failed, and the last column then prints 0 for the others
        // instead of dividing by it.
        if (k == i + 1) firstFactor = factor;
        std::printf("%-52s %10.4f %10.2f %10.1f %10.3f\n", argv[k], best, best * 1e9 / static_cast<double>(in.frames),
                    factor, firstFactor > 0 ? factor / firstFactor : 0.0);
        // Shows each row as soon as it is ready, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    lilv_world_free(world);
    return failures ? 1 : 0;
}
