// Fuzz target over the VST3 instance: parameter calls and texts, state
// restores from streams of random bytes that end or fail anywhere, setups,
// activation and arrangement calls, and processing calls of both sample
// sizes with random queues of parameter changes (any ids, offsets and
// order), all through the factory and the interfaces the instance answers.
// Built for libFuzzer (KORVANE_LIBFUZZER) or with the bounded driver.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "vst3_test_host.h"

namespace {

using namespace vst3;
using korvane::testing::FuzzInput;
using vst3host::Instance;

// Feeds one block of fuzzed length and samples through the instance, with up to seven parameter
// points queued in the order drawn. The result code is ignored, since a refusal is a valid answer
// to odd input; only a crash or the abort below counts as a failure.
template <class Sample>
void processBlock(Instance& instance, FuzzInput& in) {
    korvane::testing::FuzzBlock<Sample> block(in);
    vst3host::ParameterChanges changes;
    const int points = in.byte() % 8;
    for (int p = 0; p < points; ++p) {
        // A set bit 0x40 takes a full 32-bit id; otherwise the id is 0 to 4, the plug-in's four
        // parameters and one just past them.
        const ParamID id = (in.byte() & 0x40) ? in.u32() : in.byte() % 5;
        // The short form runs from -5 to 84, so a byte of 3 gives -2, before the block. Nothing
        // sorts the points, so offsets may fall within a queue.
        const int32_t offset = (in.byte() & 0x40) ? static_cast<int32_t>(in.u32()) : in.byte() % 90 - 5;
        changes.add(id, offset, (in.byte() & 1) ? in.f64() : in.byte() / 255.0);
    }
    instance.process(block.inputs, block.outputs, block.frames, (in.byte() & 3) ? &changes : nullptr);
    // The changes live on this stack frame. A count other than 1 means the instance kept a
    // reference that would dangle, or released one it did not own.
    if (changes.references() != 1) std::abort();
}

// Offers 0 to 39 bytes to either restore path, so the stream may be shorter than, equal to or
// longer than the 16-byte state.
void restoreState(Instance& instance, FuzzInput& in) {
    std::vector<unsigned char> bytes(in.byte() % 40);
    for (unsigned char& b : bytes) b = in.byte();
    vst3host::MemoryStream stream(bytes);
    // The limit is at least 1, because a read that returns no bytes would look like the end of the
    // stream.
    stream.readLimit = (in.byte() & 1) ? 1 + in.byte() % 20 : INT32_MAX;
    // From 0 to 19, so the failure can fall before, at or after the last byte of the state.
    if (in.byte() & 1) stream.failAfter = in.byte() % 20;
    if (in.byte() & 1)
        instance.component->setState(&stream);
    else
        instance.controller->setComponentState(&stream);
    if (stream.position() > 16 || stream.references() != 1) std::abort();
}

// Every input gets a fresh instance, so a failing input reproduces by itself. Each step draws one
// byte for the operation and more for its arguments; the cap of 64 bounds the time a long input
// takes.
void runOne(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    auto instance = Instance::create();
    if (!instance) std::abort();
    IEditController& controller = *instance->controller;
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        switch (in.byte() % 10) {
            case 0: controller.setParamNormalized(static_cast<ParamID>(in.index()), in.f64()); break;
            case 1: {
                const ParamID id = static_cast<ParamID>(in.index());
                String128 text{};
                controller.getParamStringByValue(id, in.f64(), text);
                (void)controller.getParamNormalized(id);
                // Random text, sometimes what was just shown.
                if (in.byte() & 1)
                    for (int i = 0; i < 20; ++i) text[i] = static_cast<char16>(in.byte() % 4 ? in.byte() : 0);
                // The last unit is forced to zero, so a parser looking for the terminator finds
                // one inside the array.
                text[127] = 0;
                double value = 0.0;
                controller.getParamValueByString(id, text, value);
                break;
            }
            case 2: restoreState(*instance, in); break;
            case 3:
                if (instance->state().size() != 16) std::abort();
                break;
            case 4: processBlock<float>(*instance, in); break;
            case 5: processBlock<double>(*instance, in); break;
            case 6: {
                ProcessSetup setup{in.byte() % 3, in.byte() % 3, static_cast<int32_t>(in.u32()), in.f64()};
                instance->processor->setupProcessing(setup);
                break;
            }
            case 7:
                if (in.byte() & 1)
                    instance->component->setActive(in.byte() & 1);
                else
                    instance->processor->setProcessing(in.byte() & 1);
                break;
            case 8: {
                std::vector<SpeakerArrangement> ins(in.byte() % 3), outs(in.byte() % 3);
                for (SpeakerArrangement& a : ins) a = (in.byte() & 1) ? kArrStereo : in.u32();
                for (SpeakerArrangement& a : outs) a = (in.byte() & 1) ? kArrStereo : in.u32();
                instance->processor->setBusArrangements(ins.data(), static_cast<int32_t>(ins.size()), outs.data(),
                                                        static_cast<int32_t>(outs.size()));
                break;
            }
            case 9: {
                BusInfo bus{};
                // Drawn once, so that both bus calls below get the same type, direction and index.
                const int32_t type = in.index(), dir = in.index(), index = in.index();
                instance->component->getBusInfo(type, dir, index, &bus);
                instance->component->activateBus(type, dir, index, in.byte() & 1);
                ParameterInfo info{};
                controller.getParameterInfo(in.index(), info);
                break;
            }
        }
    }
}

}  // namespace

KORVANE_FUZZ_TARGET(runOne)
