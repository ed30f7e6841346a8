// Fuzz target over the host interface: random dispatcher opcodes, indexes,
// values and texts, parameter calls, chunk restores of random bytes and
// sizes, sample rates and processing calls, all through the exported entry
// and the AEffect record. Built for libFuzzer (KORVANE_FUZZ) or, otherwise,
// with a bounded driver that feeds it inputs from a fixed-seed generator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "test_host.h"

namespace {

using vsthost::Plugin;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Mostly small numbers, sometimes any 32-bit value.
    int32_t index() { return (byte() & 0x80) ? static_cast<int32_t>(u32()) : static_cast<int32_t>(byte() % 12) - 2; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

template <class Sample>
void processBlock(Plugin& plugin, Reader& in) {
    const int32_t frames = static_cast<int32_t>(in.byte() % 80) - 4;
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    std::vector<Sample> l(n), r(n), outL(n), outR(n);
    const bool raw = in.byte() & 1;
    for (size_t i = 0; i < n; ++i) {
        l[i] = raw ? static_cast<Sample>(in.f32()) : static_cast<Sample>(static_cast<int>(i % 17) - 8) / 8;
        r[i] = raw ? static_cast<Sample>(in.f32()) : l[n - 1 - i] * static_cast<Sample>(0.5);
    }
    Sample* inputs[2] = {l.data(), r.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    plugin.process(inputs, outputs, frames);
}

void runOne(const uint8_t* data, size_t size) {
    Reader in(data, size);
    auto plugin = Plugin::open((in.byte() & 1) ? "main" : "VSTPluginMain");
    if (!plugin) std::abort();
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        switch (in.byte() % 9) {
            case 0: {
                // Any opcode but effClose, with a text/buffer argument the
                // size text opcodes may write into.
                const VstInt32 opcode = static_cast<VstInt32>(in.byte()) - 4;
                if (opcode == effClose) break;
                char buffer[512] = {};
                const size_t textLength = in.byte() % 48;
                for (size_t i = 0; i < textLength; ++i) buffer[i] = static_cast<char>(in.byte());
                const VstInt32 index = in.index();
                const VstIntPtr value = static_cast<VstIntPtr>(static_cast<int32_t>(in.u32()) % 512);
                plugin->dispatch(opcode, index, value, (in.byte() & 7) ? buffer : nullptr, in.f32());
                break;
            }
            case 1: {
                // A chunk held in a block of exactly the stated size.
                const size_t length = in.byte() % 40;
                std::unique_ptr<unsigned char[]> chunk(new unsigned char[length]);
                for (size_t i = 0; i < length; ++i) chunk[i] = in.byte();
                const uint8_t mode = in.byte() % 4;
                const VstIntPtr stated =
                    mode == 0 ? -static_cast<VstIntPtr>(length) - 1 : static_cast<VstIntPtr>(length);
                plugin->setChunk(mode == 1 ? nullptr : chunk.get(), stated, in.byte() & 1);
                break;
            }
            case 2: {
                const std::vector<unsigned char> chunk = plugin->getChunk(in.byte() & 1);
                if (chunk.size() != 16) std::abort();
                break;
            }
            case 3: plugin->setParameter(in.index(), in.f32()); break;
            case 4: (void)plugin->getParameter(in.index()); break;
            case 5: processBlock<float>(*plugin, in); break;
            case 6: processBlock<double>(*plugin, in); break;
            case 7: plugin->dispatch(effSetSampleRate, 0, 0, nullptr, in.f32()); break;
            case 8: {
                const VstInt32 opcode = (in.byte() & 1) ? effMainsChanged : effSetBlockSize;
                plugin->dispatch(opcode, 0, static_cast<VstIntPtr>(static_cast<int32_t>(in.u32())));
                break;
            }
        }
    }
    if (plugin->close() != 1) std::abort();
}

}  // namespace

#if defined(KORVANE_LIBFUZZER)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runOne(data, size);
    return 0;
}
#else
// Bounded driver: inputs of random length and bytes from a fixed seed, so
// every run covers the same ground. Argument: number of inputs.
int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::atol(argv[1]) : 3000;
    uint64_t s = 0x9E3779B97F4A7C15ull;
    std::vector<uint8_t> input;
    for (long run = 0; run < runs; ++run) {
        s ^= s << 7;
        s ^= s >> 9;
        input.resize(static_cast<size_t>(s % 600));
        for (uint8_t& b : input) {
            s ^= s << 7;
            s ^= s >> 9;
            b = static_cast<uint8_t>(s >> 24);
        }
        runOne(input.data(), input.size());
    }
    std::printf("%ld inputs\n", runs);
    return 0;
}
#endif
