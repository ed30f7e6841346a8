// The Process selector the current library's factory offers beside Render:
// the host hands one buffer list that the kernels process in place, with no
// input callback, and each channel still matches the core bit for bit.
#include <gtest/gtest.h>

#include "au_host.h"
#include "reference_channel.h"

namespace au_test {
namespace {

TEST(ProcessSelectorTest, KernelsProcessTheHostsBuffersInPlace) {
    Host host(WayIn::kFactory);
    ASSERT_EQ(host.open(), noErr);
    for (AudioUnitParameterID id = 0; id < 4; ++id)
        ASSERT_EQ(host.setParameter(id, korvane::controlValue(kActiveControls, static_cast<int>(id))), noErr);
    ASSERT_EQ(host.setFormats(2, 2, false), noErr);
    std::srand(191);
    ASSERT_EQ(host.initialize(), noErr);
    const auto process =
        reinterpret_cast<AudioUnitProcessProc>(host.calls<PlugInCalls>().lookup(kAudioUnitProcessSelect));
    ASSERT_NE(process, nullptr);

    std::vector<ReferenceChannel> reference = seededChannels(191, 2);
    Float64 sampleTime = 0.0;
    for (UInt32 frames : {512u, 77u}) {
        Channels samples = channelSines(2, frames, static_cast<std::size_t>(sampleTime));
        const Channels input = samples;
        BufferListStorage list(2);
        for (UInt32 c = 0; c < 2; ++c)
            list.list()->mBuffers[c] = {1, static_cast<UInt32>(frames * sizeof(float)), samples[c].data()};
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp timeStamp{};
        timeStamp.mSampleTime = sampleTime;
        ASSERT_EQ(process(host.calls<PlugInCalls>().plugIn(), &flags, &timeStamp, frames, list.list()), noErr);
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_EQ(bitsOf(samples[c]), bitsOf(reference[c].process(input[c], kActiveControls))) << "channel " << c;
        sampleTime += frames;
    }
}

}  // namespace
}  // namespace au_test
