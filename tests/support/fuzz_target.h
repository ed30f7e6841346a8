// What the fuzz targets share: reading an input as the values a target
// needs (bytes, 32-bit words and floats, little-endian, zeros once the input
// is used up) and the program's entry, libFuzzer's or a bounded driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvane::testing {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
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
    double f64() {
        const uint64_t bits = static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32;
        double v;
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

// A stereo block for one processing call, read from the input: a frame
// count from -4 to 75 (a plug-in must take any) and samples, raw bits from
// the input or a plain pattern. The channels hold max(frames, 0) samples.
template <class Sample>
struct FuzzBlock {
    explicit FuzzBlock(FuzzInput& input)
        : frames(static_cast<int32_t>(input.byte() % 80) - 4),
          l(frames > 0 ? static_cast<size_t>(frames) : 0),
          r(l.size()),
          outL(l.size()),
          outR(l.size()) {
        const size_t n = l.size();
        const bool raw = input.byte() & 1;
        for (size_t i = 0; i < n; ++i) {
            l[i] = raw ? static_cast<Sample>(input.f32()) : static_cast<Sample>(static_cast<int>(i % 17) - 8) / 8;
            r[i] = raw ? static_cast<Sample>(input.f32()) : l[n - 1 - i] * static_cast<Sample>(0.5);
        }
    }
    FuzzBlock(const FuzzBlock&) = delete;
    FuzzBlock& operator=(const FuzzBlock&) = delete;

    int32_t frames;
    std::vector<Sample> l, r, outL, outR;
    Sample* inputs[2] = {l.data(), r.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
};

// Bounded driver for builds without libFuzzer: inputs of random length and
// bytes from a fixed seed, so every run covers the same ground. Argument:
// number of inputs.
inline int runFuzzDriver(int argc, char** argv, void (*runOne)(const uint8_t*, size_t)) {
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

}  // namespace korvane::testing

// The program's entry: libFuzzer's (KORVANE_LIBFUZZER) or the bounded driver.
#if defined(KORVANE_LIBFUZZER)
#define KORVANE_FUZZ_TARGET(runOne)                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        runOne(data, size);                                                   \
        return 0;                                                             \
    }
#else
#define KORVANE_FUZZ_TARGET(runOne) \
    int main(int argc, char** argv) { return korvane::testing::runFuzzDriver(argc, argv, runOne); }
#endif
