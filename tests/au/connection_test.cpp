// A unit whose input is another unit's output, as a host's processing graph
// connects them: the class library asks the source for its format
// (AudioUnitGetProperty) and pulls its audio (AudioUnitRender) through the
// system, and each unit's channels still match the core bit for bit.
#include <gtest/gtest.h>

#include "au_host.h"
#include "reference_channel.h"

namespace au_test {
namespace {

void setControls(Host& host, const korvane::ControlSet& controls) {
    for (AudioUnitParameterID id = 0; id < 4; ++id)
        ASSERT_EQ(host.setParameter(id, korvane::controlValue(controls, static_cast<int>(id))), noErr);
}

TEST(ConnectionTest, AUnitRendersTheOutputOfTheUnitConnectedToIt) {
    const korvane::ControlSet sinkControls = {0.5f, 0.4f, 0.3f, 0.6f};
    Host source(WayIn::kFactory);
    Host sink(WayIn::kFactory);
    ASSERT_EQ(source.open(), noErr);
    ASSERT_EQ(sink.open(), noErr);
    setControls(source, kActiveControls);
    setControls(sink, sinkControls);
    ASSERT_EQ(source.setFormats(2, 2, false, 48000.0), noErr);
    ASSERT_EQ(sink.setFormats(2, 2, false, 48000.0), noErr);
    AudioStreamBasicDescription format{};
    ASSERT_EQ(sink.getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);
    format.mSampleRate = 44100.0;  // the connection brings the source's rate back
    ASSERT_EQ(sink.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);

    const AudioUnitConnection connection{source.calls<PlugInCalls>().instance(), 0, 0};
    ASSERT_EQ(sink.setProperty(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection), noErr);
    ASSERT_EQ(sink.getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);
    EXPECT_EQ(format.mSampleRate, 48000.0);

    std::srand(181);
    ASSERT_EQ(source.initialize(), noErr);
    ASSERT_EQ(sink.initialize(), noErr);
    std::vector<ReferenceChannel> reference = seededChannels(181, 4);  // the source's two, then the sink's
    const Channels input = channelSines(2, 900);
    source.feedPulls(input);
    std::size_t start = 0;
    for (std::size_t frames : {512u, 388u}) {
        const RenderResult rendered = sink.render(Channels(2, std::vector<float>(frames)));
        ASSERT_EQ(rendered.status, noErr);
        for (std::size_t c = 0; c < 2; ++c) {
            const std::vector<float> block(input[c].begin() + static_cast<std::ptrdiff_t>(start),
                                           input[c].begin() + static_cast<std::ptrdiff_t>(start + frames));
            const std::vector<float> fromSource = reference[c].process(block, kActiveControls, 48000.0);
            EXPECT_EQ(bitsOf(rendered.output[c]), bitsOf(reference[2 + c].process(fromSource, sinkControls, 48000.0)))
                << "channel " << c << " from frame " << start;
        }
        start += frames;
    }
}

}  // namespace
}  // namespace au_test
