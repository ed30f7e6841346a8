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

#include "fuzz_target.h"
#include "vst_test_host.h"

namespace {

using vsthost::Plugin;

using Reader = korvane::testing::FuzzInput;

template <class Sample>
void processBlock(Plugin& plugin, Reader& in) {
    korvane::testing::FuzzBlock<Sample> block(in);
    plugin.process(block.inputs, block.outputs, block.frames);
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
                VstIntPtr value = static_cast<VstIntPtr>(static_cast<int32_t>(in.u32()) % 512);
                // This opcode's value points to a pointer of the host's.
                void* slot = buffer;
                if (opcode == effGetSpeakerArrangement && value != 0) value = reinterpret_cast<VstIntPtr>(&slot);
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

KORVANE_FUZZ_TARGET(runOne)
