// Fuzz target over the CLAP plug-ins: state loads from streams of random
// bytes that hand out any number per call, end or fail anywhere, saves,
// lists of random events (any type, space, size, time, ID and value, in any
// order, some claiming more events than they hold) through process() in
// blocks of both sample sizes and through flush(), activations at any rate,
// resets, and the parameter texts. Both plug-ins, through clap_entry only.
// Built for libFuzzer (KORVANE_LIBFUZZER) or with the bounded driver.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clap_test_host.h"
#include "fuzz_target.h"

namespace {

// A broken promise ends the run, naming the line.
#define KORVANE_FUZZ_CHECK(condition)                                             \
    do {                                                                          \
        if (!(condition)) {                                                       \
            std::fprintf(stderr, "clap_fuzz.cpp:%d: %s\n", __LINE__, #condition); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

using claphost::EventList;
using claphost::Instance;
using korvane::testing::FuzzInput;

void fillEvents(EventList& events, FuzzInput& in) {
    const int count = in.byte() % 12;
    for (int e = 0; e < count; ++e) {
        const uint32_t time = (in.byte() & 0x40) ? in.u32() : in.byte() % 90;
        const clap_id id = (in.byte() & 0x40) ? in.u32() : in.byte() % 6;
        if (in.byte() % 4) {
            events.value(time, id, (in.byte() & 1) ? in.f64() : in.byte() / 255.0, (in.byte() & 7) ? 0 : in.byte());
            continue;
        }
        // Any other event, or a value event cut short.
        uint64_t storage[8];
        auto* bytes = reinterpret_cast<uint8_t*>(storage);
        for (size_t i = 0; i < sizeof storage; ++i) bytes[i] = in.byte();
        auto* header = reinterpret_cast<clap_event_header_t*>(storage);
        header->size = static_cast<uint32_t>(sizeof(clap_event_header_t) + in.byte() % (sizeof storage - 16));
        header->time = time;
        header->type = static_cast<uint16_t>(in.byte() % 14);
        header->space_id = (in.byte() & 3) ? 0 : in.byte();
        events.raw(header);
    }
    if (in.byte() % 16 == 0) events.claim(in.u32());
}

template <class Sample>
void processBlock(Instance& instance, uint32_t channels, FuzzInput& in) {
    korvane::testing::FuzzBlock<Sample> block(in);
    EventList events;
    fillEvents(events, in);
    const uint32_t frames = block.frames > 0 ? static_cast<uint32_t>(block.frames) : 0;
    const bool inPlace = in.byte() & 1;
    instance.process(block.inputs, inPlace ? block.inputs : block.outputs, channels, frames,
                     (in.byte() & 3) ? &events : nullptr);
    KORVANE_FUZZ_CHECK(events.gets() <= 8u * (frames > 512 ? frames : 512));
}

void loadState(Instance& instance, FuzzInput& in) {
    std::vector<uint8_t> bytes(in.byte() % 40);
    for (uint8_t& b : bytes) b = in.byte();
    claphost::ReadStream stream(bytes, 1 + in.byte() % 20, (in.byte() & 1) ? in.byte() % 20 : SIZE_MAX);
    if (in.byte() % 8 == 0) stream.overclaim = static_cast<int8_t>(in.byte());
    const bool loaded = instance.state()->load(instance.plugin(), &stream.stream);
    // A stream that answers other than it gave is past checking.
    if (stream.overclaim != 0) return;
    KORVANE_FUZZ_CHECK(stream.pos <= 16 && (!loaded || stream.pos == 16));
}

void runOne(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool stereo = in.byte() & 1;
    auto instance = Instance::create(stereo ? claphost::kStereoId : claphost::kMonoId);
    KORVANE_FUZZ_CHECK(instance);
    const uint32_t channels = (in.byte() % 8 == 0) ? in.byte() % 4 : (stereo ? 2 : 1);
    const clap_plugin_params_t* params = instance->params();
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        switch (in.byte() % 9) {
            case 0: loadState(*instance, in); break;
            case 1: {
                std::vector<uint8_t> saved;
                KORVANE_FUZZ_CHECK(instance->save(saved, 1 + in.byte() % 20) && saved.size() == 16);
                break;
            }
            case 2: processBlock<float>(*instance, channels, in); break;
            case 3: processBlock<double>(*instance, channels, in); break;
            case 4: {
                EventList events;
                fillEvents(events, in);
                instance->flush(events);
                // Values from events always lie in the range.
                for (clap_id i = 0; i < 4; ++i) {
                    const double v = instance->value(i);
                    KORVANE_FUZZ_CHECK((v >= 0.0 && v <= 1.0) || v != v);
                }
                break;
            }
            case 5: instance->activate((in.byte() & 1) ? in.f64() : 1.0 + in.u32() % 800000); break;
            case 6: instance->reset(); break;
            case 7: {
                const clap_id id = static_cast<clap_id>(in.index());
                const std::string shown = instance->text(id, in.f64());
                char text[24];
                for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<char>(in.byte() % 4 ? in.byte() : 0);
                text[sizeof text - 1] = 0;
                double value = 0.0;
                const char* typed = (in.byte() & 1) ? shown.c_str() : text;
                KORVANE_FUZZ_CHECK(!params->text_to_value(instance->plugin(), id, typed, &value) ||
                                   (value >= 0.0 && value <= 1.0));
                break;
            }
            case 8: instance->deactivate(); break;
        }
    }
    KORVANE_FUZZ_CHECK(instance->host().wrongThreadCalls == 0);
}

}  // namespace

KORVANE_FUZZ_TARGET(runOne)
